/*
 * Turns the command line into a RunnerOptions in one pass from left to right, and supplies the
 * usage text and the fallback data folder. The first bad argument ends the parse with nullopt and
 * a message in `error`; on success `error` is left untouched. Options that were not given keep the
 * struct's defaults, and main then fills in the empty paths. When an option is repeated, the last
 * value wins.
 */
#include "app/client/options.h"

#include <charconv>
#include <cstdlib>

// The defaults and the exit status quoted here are plain text: a change to DefaultDataDir or to
// main's return values has to be repeated by hand.
std::string UsageText() {
  return "usage: client [options]\n"
         "  --settings FILE   settings asset (default: the bundled sample settings)\n"
         "  --content DIR     folder that holds the content package folder Main/\n"
         "                    (default: the bundled sample content)\n"
         "  --builtin DIR     folder of the application's built-in resources, such as the\n"
         "                    bundle key profile (default: the sample's)\n"
         "  --data DIR        persistent data folder (default: $XDG_DATA_HOME/client or\n"
         "                    ~/.local/share/client)\n"
         "  --device FILE     device profile (platform, model, Android answers, permissions)\n"
         "  --frames N        stop after N frames\n"
         "  --clock real|manual\n"
         "                    real time at the target frame rate (default), or a manual\n"
         "                    clock advancing 1/60 s per frame as fast as possible (a\n"
         "                    frame waits a moment while an HTTP request is in flight)\n"
         "  --script-heap MB  script heap limit; a script that fills it is stopped and\n"
         "                    the client exits with status 3\n"
         "  --click NAME      clicks the button NAME (BtnY, BtnN) of the update screen\n"
         "                    when it shows\n"
         "  --update-timeout S\n"
         "                    seconds the content update's requests may take (default 60)\n"
         "  --help            this text\n";
}

// A variable that is set but empty counts as unset. With neither variable the folder is relative
// to the working directory.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/client";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/client";
  return ".client-data";
}

std::optional<RunnerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  RunnerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves `i` onto it, so the loop's own increment steps
    // past both. The value is not checked for leading dashes: "--data --help" makes "--help" the
    // data folder.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // Help does not end the parse, so a bad argument after it is still reported as an error.
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--settings") {
      if (!value(o.settings_path)) return std::nullopt;
    } else if (a == "--content") {
      if (!value(o.content_dir)) return std::nullopt;
    } else if (a == "--builtin") {
      if (!value(o.builtin_dir)) return std::nullopt;
    } else if (a == "--data") {
      if (!value(o.data_dir)) return std::nullopt;
    } else if (a == "--device") {
      if (!value(o.device_profile)) return std::nullopt;
    } else if (a == "--frames") {
      std::string v;
      if (!value(v)) return std::nullopt;
      int n = 0;
      auto r = std::from_chars(v.data(), v.data() + v.size(), n);
      // from_chars stops at the first character that is not part of the number, so the end pointer
      // must be checked too: "12x" yields 12 with the pointer on "x" and is refused. A number too
      // large for int sets r.ec. 0 passes, while a negative number is refused, which leaves -1 to
      // mean "no limit".
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0) {
        error = "--frames needs a whole number of frames, got \"" + v + "\"";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--script-heap") {
      std::string v;
      if (!value(v)) return std::nullopt;
      size_t n = 0;
      auto r = std::from_chars(v.data(), v.data() + v.size(), n);
      // Zero is refused because it stands for "not given" in the options. The upper bound keeps
      // main's conversion to bytes in range: 2^20 MB shifted left by 20 is 2^40, which fits a
      // 64-bit size_t.
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n == 0 || n > (size_t{1} << 20)) {
        error = "--script-heap needs a size in MB, got \"" + v + "\"";
        return std::nullopt;
      }
      o.script_heap_mb = n;
    } else if (a == "--click") {
      if (!value(o.click_button)) return std::nullopt;
    } else if (a == "--update-timeout") {
      std::string v;
      if (!value(v)) return std::nullopt;
      int n = 0;
      auto r = std::from_chars(v.data(), v.data() + v.size(), n);
      // The least value is 1, since main reads 0 as "keep the default".
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1) {
        error = "--update-timeout needs a whole number of seconds, got \"" + v + "\"";
        return std::nullopt;
      }
      o.update_timeout = n;
    } else if (a == "--clock") {
      std::string v;
      if (!value(v)) return std::nullopt;
      if (v == "real") {
        o.manual_clock = false;
      } else if (v == "manual") {
        o.manual_clock = true;
      } else {
        error = "--clock is real or manual, got \"" + v + "\"";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}
