// Text fields hold Windows-1252 (the code page other xBase tools expect); windows and
// terminals speak Unicode. Conversion happens at that boundary.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plr {

// Every byte maps to one character; the five bytes the code page leaves undefined map to
// the control characters of the same number, as Windows itself does.
std::string Cp1252ToUtf8(std::string_view text);

// The Windows-1252 bytes of a UTF-8 text; nothing when a character has no place in the
// code page (or the text is no valid UTF-8), so that it is refused at entry rather than
// stored as garbage.
std::optional<std::string> Utf8ToCp1252(std::string_view text);

} // namespace plr
