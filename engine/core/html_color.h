// HTML colour strings as the engine reads them: "#" followed by 3, 4, 6 or
// 8 hexadecimal digits (RGB, RGBA, RRGGBB, RRGGBBAA; the short forms double
// each digit, alpha is opaque when absent), or a colour name.
#pragma once

#include <string_view>

#include "engine/core/mathf.h"

namespace engine {

/// Parses `text` into `out` (components 0..1, each byte / 255). Names are
/// the sixteen HTML 4 colours plus grey, cyan, magenta and orange, in any
/// letter case. Nothing is trimmed. On failure `out` is left unchanged.
bool TryParseHtmlString(std::string_view text, Color& out);

}  // namespace engine
