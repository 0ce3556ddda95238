// The tables of a data directory as their files hold them, for comparing the books before
// an operation with the books after its undo: every record's bytes (deletion flag first), in
// record order; and what the verifier finds wrong with the tables and their index files.
#pragma once

#include "data/Schema.h"
#include "data/xbase/Code4.h"
#include "data/xbase/FileIo.h"
#include "data/xbase/Verify.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace plr::test {

using TablesSnapshot = std::map<std::string, std::vector<std::string>>;

inline std::vector<std::string> TableRecords(const std::filesystem::path& dbf) {
    std::ifstream in(dbf, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> records;
    if (bytes.size() < 12)
        return records;
    const std::uint32_t count = xbase::u32(bytes.data() + 4);
    const size_t header = xbase::u16(bytes.data() + 8);
    const size_t length = xbase::u16(bytes.data() + 10);
    for (size_t r = 0; r < count && header + (r + 1) * length <= bytes.size(); ++r)
        records.push_back(bytes.substr(header + r * length, length));
    return records;
}

inline TablesSnapshot SnapshotTables(const std::filesystem::path& dir) {
    TablesSnapshot tables;
    for (const TableSchema& schema : AllTables())
        tables[std::string(schema.name)] =
            TableRecords(xbase::findFileIgnoringCase(dir, std::string(schema.name) + ".dbf"));
    return tables;
}

// Where two snapshots differ, for a failure message.
inline std::string Differences(const TablesSnapshot& expected, const TablesSnapshot& actual) {
    std::ostringstream text;
    for (const auto& [table, records] : expected) {
        const auto& other = actual.at(table);
        if (records.size() != other.size())
            text << table << ": " << records.size() << " records expected, " << other.size()
                 << " found\n";
        for (size_t r = 0; r < std::min(records.size(), other.size()); ++r)
            if (records[r] != other[r])
                text << table << " record " << r + 1 << ": [" << records[r] << "] expected, ["
                     << other[r] << "] found\n";
    }
    return text.str();
}

// What the verifier finds wrong with the tables and their index files ("" when sound).
inline std::string FileProblems(const std::filesystem::path& dir) {
    std::string text;
    const auto add = [&](const std::vector<xbase::Problem>& problems) {
        for (const auto& p : problems)
            text += p.file.filename().string() + ": " + p.message + "\n";
    };
    for (const TableSchema& schema : AllTables()) {
        const auto dbf = xbase::findFileIgnoringCase(dir, std::string(schema.name) + ".dbf");
        add(xbase::verifyTable(dbf));
        for (const auto& tag : schema.tags)
            add(xbase::verifyIndex(dbf, xbase::findFileIgnoringCase(dir, tag.name + ".ntx"),
                                   tag.expression));
    }
    return text;
}

} // namespace plr::test
