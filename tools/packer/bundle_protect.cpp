// bundle_protect NAME IN OUT: writes the protected form of the plain bundle
// IN to OUT under the key read as Base64 from the first line of standard
// input (kept off the command line, where other users could see it). NAME is
// the bundle's name in the manifest. The packer calls it once per bundle.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/crypto.h"
#include "src/content/bundles/stable_bundle_codec.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bundle_protect NAME IN OUT (key as Base64 on standard input)\n");
    return 2;
  }
  std::string line, key;
  std::getline(std::cin, line);
  if (engine::crypto::Base64Decode(line, &key) != engine::crypto::Base64Result::kOk) {
    engine::crypto::SecureWipe(line);
    std::fprintf(stderr, "bundle_protect: the key is not Base64\n");
    return 1;
  }
  engine::crypto::SecureWipe(line);
  int rc = 0;
  try {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[2]);
    std::vector<uint8_t> plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> out =
        StableBundleCodec::Encode(plain, {reinterpret_cast<const uint8_t*>(key.data()), key.size()}, argv[1]);
    std::ofstream f(argv[3], std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    f.close();
    if (!f) throw std::runtime_error(std::string("cannot write ") + argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bundle_protect: %s: %s\n", argv[1], e.what());
    rc = 1;
  }
  engine::crypto::SecureWipe(key);
  return rc;
}
