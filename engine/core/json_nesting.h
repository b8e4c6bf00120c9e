// A bound on the nesting of every JSON text the client reads. The parser
// itself is iterative, but copying a document, validating it and building
// from it recurse per level, so a file nested a few thousand levels deep
// would overflow the stack once it parsed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr size_t kMaxJsonNesting = 512;

/// "" when no array or object in `text` nests deeper than `max_depth`; else
/// the error. Brackets inside strings do not count; the rest of the syntax is
/// left to the parser.
inline std::string JsonNestingError(std::string_view text, size_t max_depth = kMaxJsonNesting) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > max_depth) return "JSON nested deeper than " + std::to_string(max_depth) + " levels";
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return "";
}

}  // namespace engine
