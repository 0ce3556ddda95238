// What the commands other than init need of the data directory before they start, each
// refused with a message naming what is missing (ToolError).
#pragma once

#include "data/xbase/Code4.h"

#include <filesystem>
#include <string_view>

namespace plr::cli {

// The directory itself.
std::filesystem::path ExistingDataDirectory(const std::filesystem::path& dir);

// Opens name.dbf (any case) with code4's settings; a missing file and one that does not
// open are refused apart.
xbase::Data4& OpenExistingTable(xbase::Code4& code4, std::string_view name);

// The five data tables that reindex and pack work on, each opened as a test, with its index
// files when withIndexes: the maintenance itself passes over a table it cannot open.
void RequireDataTables(const std::filesystem::path& dir, bool withIndexes);

} // namespace plr::cli
