/*
 * Turns a caller's relative path into a file under one root folder and reads it whole, as binary.
 * Initialize copies the root from Application once, and every lookup goes through Inside, which
 * yields nothing until that has happened. The state is one function-local object shared by the
 * static methods, with no lock around it.
 */
#include "engine/assets/streaming_assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"

namespace engine {
namespace {

struct State {
  bool initialized = false;
  std::string root;
};
State& S() {
  static State s;
  return s;
}

// The full path for a relative one inside the folder; none for an absolute
// path, a ".." segment or a path before Initialize.
std::optional<std::filesystem::path> Inside(const std::string& path) {
  const State& s = S();
  // An empty root is refused too, since joining it with a relative path would resolve against the
  // working directory.
  if (!s.initialized || s.root.empty() || path.empty()) return std::nullopt;
  std::filesystem::path rel(path);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  // Normalising first folds inner dots: "a/../b" becomes "b" and passes, while "a/../../b" becomes
  // "../b" and is refused.
  for (const auto& part : rel.lexically_normal())
    if (part == "..") return std::nullopt;
  return std::filesystem::path(s.root) / rel.lexically_normal();
}

}  // namespace

void StreamingAssets::Initialize() {
  State& s = S();
  if (s.initialized) return;
  s.initialized = true;
  s.root = Application::Get().streamingAssetsPath();
}

bool StreamingAssets::initialized() { return S().initialized; }
const std::string& StreamingAssets::root() { return S().root; }

std::optional<std::string> StreamingAssets::ReadAllBytes(const std::string& path) {
  auto full = Inside(path);
  if (!full) return std::nullopt;
  std::error_code ec;
  // The error_code overload answers false on failure instead of throwing; directories are turned
  // away here as well.
  if (!std::filesystem::is_regular_file(*full, ec)) return std::nullopt;
  std::ifstream in(*full, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool StreamingAssets::FileExists(const std::string& path) {
  auto full = Inside(path);
  std::error_code ec;
  return full && std::filesystem::is_regular_file(*full, ec);
}

void StreamingAssets::Reset() { S() = State{}; }

}  // namespace engine
