/*
 * Keeps preferences in memory as one JSON object, read from disk on first use and written back by
 * Save. Reads and changes go through Load first; changes set a dirty flag, which Save clears after
 * a successful write. Each value is stored with a type tag, and a getter for another type returns
 * its default. The store takes no lock, so callers must not use it from several threads at once.
 */
#include "engine/core/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/json_nesting.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Store {
  bool loaded = false;
  bool dirty = false;
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  bool hooked = false;
};
Store& S() {
  static Store s;
  return s;
}

void Load() {
  Store& s = S();
  // Unload leaves `hooked` set, so loading again after a reset does not add the hooks twice.
  if (!s.hooked) {
    s.hooked = true;
    Application::Get().AddQuitHook([] { PlayerPrefs::Save(); });
    Application::AddResetHook([] { PlayerPrefs::Unload(); });
  }
  if (s.loaded) return;
  // Set before reading, so a missing or corrupt file leaves an empty store and is not tried again
  // on every access.
  s.loaded = true;
  s.values = nlohmann::ordered_json::object();
  std::string path = PlayerPrefs::FilePath();
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  // Too deep a file is as corrupt as one that does not parse.
  std::string text = std::move(ss).str();
  // With exceptions off, a syntax error yields a discarded value. Text that nests too deeply is
  // given the same value, so one test handles both.
  auto j = JsonNestingError(text).empty()
               ? nlohmann::ordered_json::parse(text, nullptr, false)
               : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  if (j.is_discarded() || !j.is_object()) {
    std::string aside = path + ".corrupt";
    std::error_code ec;
    // The next Save writes to `path`, which would replace the unreadable content if it stayed
    // there.
    fs::rename(path, aside, ec);
    LogError("preferences file does not parse; moved aside to " + aside);
    return;
  }
  for (auto it = j.begin(); it != j.end();) {
    const auto& v = *it;
    // A valid entry looks like {"t": "i", "v": 5}. The getters index both members without testing
    // for them and rely on this filter.
    bool ok = v.is_object() && v.contains("t") && v.contains("v") &&
              ((v["t"] == "i" && v["v"].is_number_integer()) || (v["t"] == "f" && v["v"].is_number()) ||
               (v["t"] == "s" && v["v"].is_string()));
    if (ok) {
      ++it;
    } else {
      LogWarning("preferences: ignoring malformed entry " + it.key());
      // Erasing invalidates the iterator, so the key is logged first and the loop goes on from the
      // returned position.
      it = j.erase(it);
    }
  }
  s.values = std::move(j);
}

void Put(const std::string& key, nlohmann::ordered_json v) {
  Load();
  S().values[key] = std::move(v);
  S().dirty = true;
}

}  // namespace

// Writes a temporary beside the target, flushes it and renames it over the target, so a reader
// finds either the old content or the complete new one.
bool WriteFileAtomic(const std::string& path, const std::string& data) {
  std::error_code ec;
  fs::path p(path);
  // The error is not examined here: if the folder is still missing, the open below fails and is
  // logged.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  // Each writer its own temporary: two processes sharing the data folder (or
  // two threads) with one name truncate each other's file, and one replaces
  // the target with the other's half-written data or finds it gone.
  static std::atomic<unsigned> serial{0};
  std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    LogError("cannot write " + tmp + ": " + std::strerror(errno));
    return false;
  }
  size_t off = 0;
  // A write may take fewer bytes than asked: 4096 of 10000 moves `off` to 4096 and the next call
  // asks for 5904.
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      LogError("cannot write " + tmp + ": " + std::strerror(errno));
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    off += static_cast<size_t>(n);
  }
  // Flushed before the rename, so the target name is not given to data that failed to reach the
  // disk.
  bool ok = ::fsync(fd) == 0;
  // close comes first in the condition so that it runs even after a failed fsync; otherwise the
  // descriptor would leak.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    LogError("cannot replace " + path + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

std::string PlayerPrefs::FilePath() {
  return (fs::path(Application::Get().persistentDataPath()) / "prefs.json").string();
}

// The JSON library reads a braced list of string-led pairs as an object, not as an array.
void PlayerPrefs::SetInt(const std::string& key, int value) { Put(key, {{"t", "i"}, {"v", value}}); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Put(key, {{"t", "f"}, {"v", value}}); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  Put(key, {{"t", "s"}, {"v", value}});
}

int PlayerPrefs::GetInt(const std::string& key, int def) {
  Load();
  auto it = S().values.find(key);
  if (it == S().values.end() || (*it)["t"] != "i") return def;
  return (*it)["v"].get<int>();
}

float PlayerPrefs::GetFloat(const std::string& key, float def) {
  Load();
  auto it = S().values.find(key);
  if (it == S().values.end() || (*it)["t"] != "f") return def;
  return (*it)["v"].get<float>();
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
  Load();
  auto it = S().values.find(key);
  if (it == S().values.end() || (*it)["t"] != "s") return def;
  return (*it)["v"].get<std::string>();
}

bool PlayerPrefs::HasKey(const std::string& key) {
  Load();
  return S().values.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  Load();
  S().values.erase(key);
  // Set even when the key was absent, so the next Save writes the file anyway.
  S().dirty = true;
}

void PlayerPrefs::DeleteAll() {
  Load();
  S().values = nlohmann::ordered_json::object();
  S().dirty = true;
}

bool PlayerPrefs::Save() {
  Load();
  if (!S().dirty) return true;
  // A failed write leaves `dirty` set, and a later Save tries again.
  if (!WriteFileAtomic(FilePath(), S().values.dump(1))) return false;
  S().dirty = false;
  return true;
}

// Discards unsaved changes; the next access reads the file again.
void PlayerPrefs::Unload() {
  S().loaded = false;
  S().dirty = false;
  S().values = nlohmann::ordered_json::object();
}

}  // namespace engine
