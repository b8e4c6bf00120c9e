// The empty program each library is linked into alone (link_alone_<lib>).
int main() { return 0; }
