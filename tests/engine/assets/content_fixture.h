// Test helpers: a private folder per test, real PNG/WAV files written by
// tools/packer/make_media.py, and packages built by tools/packer/pack.py.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/package.h"

namespace content_test {

namespace fs = std::filesystem;

// Makes the text one shell word in single quotes. A quote inside closes the string, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// just as an empty file does.
inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces what the file held. The stream closes on return, so a packer run started next reads the
// data from the file and not from a buffer here.
inline void WriteFile(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << data;
}

/// A folder of its own for the running test, removed afterwards.
class ContentDir {
 public:
  // Suite, test name and process id make up the folder's name, so tests run in parallel processes
  // do not share one. Parameterised tests have slashes in their names, which would make nested
  // folders. What an earlier process with the same id left is removed first.
  ContentDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "content";
    for (auto& c : name)
      if (c == '/') c = '_';
    root_ = fs::path(CLIENT_BINARY_DIR) / "test_tmp" / (name + "." + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(src());
  }
  // The error_code form reports a failed removal without throwing, which a destructor must not do.
  ~ContentDir() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root() const { return root_; }
  fs::path src() const { return root_ / "src"; }
  fs::path out() const { return root_ / "out"; }

  void Write(const std::string& rel, const std::string& data) const { WriteFile(src() / rel, data); }
  void Png(const std::string& rel, int w, int h) const {
    fs::create_directories((src() / rel).parent_path());
    Run(Py(CLIENT_MAKE_MEDIA) + " png " + Quote((src() / rel).string()) + " " + std::to_string(w) + " " +
        std::to_string(h));
  }
  void Wav(const std::string& rel, double seconds, int rate) const {
    fs::create_directories((src() / rel).parent_path());
    Run(Py(CLIENT_MAKE_MEDIA) + " wav " + Quote((src() / rel).string()) + " " + std::to_string(seconds) +
        " " + std::to_string(rate));
  }
  /// A one-object template document named `name`.
  void Prefab(const std::string& rel, const std::string& name, const std::string& children = "[]") const {
    // Both strings are pasted in as they are: name must need no JSON escaping, and children must
    // be a whole JSON array.
    Write(rel, R"({"objects": [{"name": ")" + name + R"(", "children": )" + children + "}]}");
  }
  // Lies beside src(), not in it, so the rules are not packed as content. Pack passes the file on
  // whenever it exists, so call this first.
  void Rules(const std::string& json) const { WriteFile(root_ / "rules.json", json); }

  /// Packs src() into `out` (default out()); answers the packer's exit code.
  int Pack(const std::string& version = "1", bool simulate = false, fs::path out = {}) const {
    // The parameter hides the method of the same name, hence this->.
    if (out.empty()) out = this->out();
    std::string cmd = Py(CLIENT_PACKER) + " --source " + Quote(src().string()) + " --out " +
                      Quote(out.string()) + " --version " + Quote(version);
    if (fs::exists(root_ / "rules.json")) cmd += " --rules " + Quote((root_ / "rules.json").string());
    if (simulate) cmd += " --simulate";
    return Run(cmd + " > /dev/null");
  }

  // 0 means success. Other results are the status std::system gives, on Linux 256 for an exit code
  // of 1, so callers compare with 0 only.
  static int Run(const std::string& cmd) {
    int rc = std::system(cmd.c_str());
    return rc;
  }

 private:
  static std::string Py(const char* script) { return Quote(CLIENT_PYTHON) + " " + Quote(script); }
  fs::path root_;
};

/// Creates package `name`, initialises it offline from `folder` and makes it the default.
inline std::shared_ptr<engine::ResourcePackage> OpenOffline(
    const fs::path& folder, const std::string& name = "Main",
    std::shared_ptr<engine::IDecryptionServices> svc = nullptr) {
  auto p = engine::Assets::CreatePackage(name);
  engine::InitializeParameters ip;
  ip.playMode = engine::EPlayMode::OfflinePlayMode;
  ip.buildinRoot = folder.string();
  ip.decryptionServices = std::move(svc);
  auto r = p->Initialize(ip);
  // A failure is recorded but does not stop the test: the package still becomes the default and is
  // returned.
  EXPECT_TRUE(r.success) << r.error;
  engine::Assets::SetDefaultPackage(p);
  return p;
}

}  // namespace content_test
