#pragma once
#include <string>

namespace engine {
/// An engine font: only its name matters headless.
struct Font {
  std::string name;
  friend bool operator==(const Font&, const Font&) = default;
};
}  // namespace engine
