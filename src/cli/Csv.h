// Comma-separated output as spreadsheets read it (RFC 4180 quoting).
#pragma once

#include <string>
#include <string_view>

namespace plr::cli {

// The text as one field: quoted when it holds a comma, a quote or a line end.
std::string csvField(std::string_view text);

} // namespace plr::cli
