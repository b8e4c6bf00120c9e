// Command-line options of the client runner. These are engine options: the
// client's own code reads only the settings asset.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RunnerOptions {
  std::string settings_path;
  std::string content_dir;
  std::string builtin_dir;
  std::string data_dir;
  std::string device_profile;
  std::string click_button;   // a button clicked once when it shows ("" none)
  int frames = -1;            // -1: until the application quits
  int update_timeout = 0;     // 0: the hot update's default
  size_t script_heap_mb = 0;  // 0: the script engine's default
  bool manual_clock = false;
  bool help = false;
};

/// Parses argv; answers the options or, in `error`, a message for the user.
std::optional<RunnerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);

/// The usage text printed by --help.
std::string UsageText();

/// Default persistent data folder: $XDG_DATA_HOME/client, else ~/.local/share/client.
std::string DefaultDataDir();
