// Text fields hold Windows-1252; the terminal speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace plr::cli {

// Every byte maps to one character; the five bytes the code page leaves undefined map to
// the control characters of the same number, as Windows itself does.
std::string Cp1252ToUtf8(std::string_view text);

} // namespace plr::cli
