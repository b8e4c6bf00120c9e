// The runner's view of the update screen: an engine option that clicks one
// of its buttons when it shows, and the download progress on standard
// error (one line rewritten in place on a terminal, else a line a second).
#pragma once

#include <string>

/// Installs the frame hooks; `click` is a button name or "".
void WatchUpdateScreen(const std::string& click);
