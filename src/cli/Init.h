// `plrtool init`: a new data directory.
#pragma once

#include "SampleData.h"

#include <filesystem>

namespace plr::cli {

// Creates the six tables, each table's index and group files, and the one settings record,
// in dir (made when missing). The tables hold `data`: pass an empty SampleData for empty
// books. Refuses, before writing anything, when any of those files already exists.
void InitDataDirectory(const std::filesystem::path& dir, const SampleData& data);

} // namespace plr::cli
