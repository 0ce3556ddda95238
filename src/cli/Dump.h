// `plrtool dump`: a table as CSV.
#pragma once

#include <filesystem>
#include <ostream>
#include <string_view>

namespace plr::cli {

// One of the six tables (name in any case) in record order, deleted records included: a
// header row "deleted" and the field names as the file holds them, then one row per record
// with "*" for a deleted one. Values lose the padding blanks (text fields keep leading
// ones), text is converted to UTF-8, and quoting follows RFC 4180.
void DumpTable(const std::filesystem::path& dir, std::string_view table, std::ostream& out);

} // namespace plr::cli
