/*
 * Reads text files straight from one process-wide folder on each LoadText call, so SetRoot has to
 * run first: while the folder is empty, a lookup answers nullopt.
 */
#include "engine/assets/builtin.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

std::string& RootFolder() {
  static std::string* root = new std::string;
  return *root;
}

bool PlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
  return true;
}

}  // namespace

void BuiltinResources::SetRoot(std::string folder) { RootFolder() = std::move(folder); }

const std::string& BuiltinResources::Root() { return RootFolder(); }

std::optional<std::string> BuiltinResources::LoadText(const std::string& name) {
  if (RootFolder().empty() || !PlainName(name)) return std::nullopt;
  // The bare name wins over the extended ones: with both "cfg" and "cfg.json" present, "cfg" is
  // read. A candidate that is missing or does not open gives way to the next.
  for (const char* ext : {"", ".json", ".txt", ".bytes"}) {
    std::filesystem::path p = std::filesystem::path(RootFolder()) / (name + ext);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    std::ifstream in(p, std::ios::binary);
    if (!in) continue;
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
  }
  return std::nullopt;
}

}  // namespace engine
