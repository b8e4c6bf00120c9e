// The system clipboard. Headless: the text is kept in the process, so tests
// read what was copied.
#pragma once

#include <string>

namespace engine {

struct Clipboard {
  static void SetText(std::string text);
  static const std::string& GetText();
  /// How many times text was put on it (Application::Reset clears it).
  static int copies();
};

}  // namespace engine
