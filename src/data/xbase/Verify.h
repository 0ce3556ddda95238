// Thorough checks of tables and index files, for `plrtool check` and the tests: every
// problem is reported with the file it concerns; nothing is changed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace plr::xbase {

struct Problem {
    std::filesystem::path file;
    std::string message;
};

// Header, field descriptors, record count against the file size, deletion flags, the
// end-of-file mark, and that every numeric, date and logical value can be read.
std::vector<Problem> verifyTable(const std::filesystem::path& dbf);

// Header and page structure, and every entry against the table: exactly the records the
// index's condition admits, each with its right key, in key order (equal keys by record
// number). An empty expectedExpression accepts the expression the file holds.
std::vector<Problem> verifyIndex(const std::filesystem::path& dbf, const std::filesystem::path& ntx,
                                 const std::string& expectedExpression = {});

} // namespace plr::xbase
