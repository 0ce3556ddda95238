// `plrtool check`: a read-only check of a whole data directory.
#pragma once

#include "data/xbase/Verify.h"

#include <filesystem>
#include <vector>

namespace plr::cli {

// Every problem of the six tables, their index files (each with the key expression the
// program creates it with) and their group files (each must list its table's tags), by
// file; missing files included. Empty when all is sound.
std::vector<xbase::Problem> CheckDataDirectory(const std::filesystem::path& dir);

} // namespace plr::cli
