// The six tables of the data directory: their fields as the program creates them, and
// the index tags of each table with the group file that lists them.
#pragma once

#include "xbase/Code4.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace plr {

struct TableSchema {
    std::string_view name;  // alias and file name without extension: "ACC" -> ACC.dbf
    std::vector<xbase::FieldDef> fields;
    std::string_view group; // group name passed to index creation ("" = no index)
    std::vector<xbase::TagInfo> tags;
    // Files whose absence makes the start-up rebuild recreate this table's indexes,
    // tested in this order.
    std::vector<std::string_view> indexFiles;
};

// ACC, ACCI, FOLDER, EXP5, INC5 (the order of the index rebuild), then PLR1.
const std::vector<TableSchema>& AllTables();
const TableSchema& SchemaOf(std::string_view name); // name ignoring case; throws if unknown

} // namespace plr
