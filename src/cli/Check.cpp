/*
 * Checks a data directory against the schema. Each table is taken in AllTables order: its .dbf is
 * verified, then each tag's index file against its key expression, then the table's group file.
 * The group file must exist, name only existing index files and list every tag. Problems are
 * collected in that order and returned.
 */
#include "Check.h"

#include "data/Schema.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace plr::cli {

namespace {

namespace fs = std::filesystem;
using xbase::Problem;

void append(std::vector<Problem>& problems, std::vector<Problem> more) {
    problems.insert(problems.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
}

// Equal length is checked first so strncasecmp compares the whole names; case is ignored, so
// "IDX.NTX" equals "idx.ntx".
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The index file names a group file lists, as written (CR, LF, TAB and end-of-file
// marks all separate them).
std::vector<std::string> groupEntries(const fs::path& cgp) {
    std::ifstream in(cgp, std::ios::binary);
    // An unreadable file reads as empty text and yields no entries.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> entries;
    std::string entry;
    // The appended newline ends the last entry; empty runs between separators are skipped, so
    // "A\r\nB\x1a" gives A and B.
    for (const char c : text + '\n') {
        if (c == '\r' || c == '\n' || c == '\t' || c == '\x1a') {
            if (!entry.empty())
                entries.push_back(std::move(entry));
            entry.clear();
        } else {
            entry += c;
        }
    }
    return entries;
}

// An entry names its .ntx file relative to the group file, the extension optional.
fs::path indexFileOf(const fs::path& cgp, const std::string& entry) {
    fs::path name = entry;
    // "idx1" becomes "idx1.ntx", while "IDX1.NTX" keeps its extension.
    if (!sameName(name.extension().string(), ".ntx"))
        name += ".ntx";
    // A directory in the entry is taken relative to the group file's directory; only the file name
    // is matched ignoring case.
    return xbase::findFileIgnoringCase(cgp.parent_path() / name.parent_path(),
                                       name.filename().string());
}

std::vector<Problem> checkGroup(const fs::path& dir, const TableSchema& schema) {
    const fs::path cgp = xbase::findFileIgnoringCase(dir, std::string(schema.group) + ".cgp");
    // Without the group file nothing else about the group can be checked, so this is its only
    // problem.
    if (!fs::exists(cgp))
        return {{cgp, "the group file is missing"}};
    std::vector<Problem> problems;
    std::vector<std::string> listedTags;
    for (const auto& entry : groupEntries(cgp)) {
        const fs::path ntx = indexFileOf(cgp, entry);
        if (!fs::exists(ntx))
            problems.push_back({cgp, "lists " + entry + ", which does not exist"});
        // The stem is recorded even when the file is missing, so a listed but absent tag is
        // reported once, as missing, and not again as unlisted.
        listedTags.push_back(ntx.stem().string());
    }
    for (const auto& tag : schema.tags)
        if (std::none_of(listedTags.begin(), listedTags.end(),
                         [&](const std::string& listed) { return sameName(listed, tag.name); }))
            problems.push_back({cgp, "does not list the tag " + tag.name});
    return problems;
}

std::vector<Problem> checkTable(const fs::path& dir, const TableSchema& schema) {
    const fs::path dbf = xbase::findFileIgnoringCase(dir, std::string(schema.name) + ".dbf");
    // A missing table ends its checks: its index and group files are not looked at.
    if (!fs::exists(dbf))
        return {{dbf, "the table is missing"}};
    std::vector<Problem> problems = xbase::verifyTable(dbf);
    for (const auto& tag : schema.tags) {
        // Index files are looked for beside the table, not where the group file's entries point.
        const fs::path ntx = xbase::findFileIgnoringCase(dir, tag.name + ".ntx");
        if (fs::exists(ntx))
            append(problems, xbase::verifyIndex(dbf, ntx, tag.expression));
        else
            problems.push_back({ntx, "the index file is missing"});
    }
    if (!schema.group.empty())
        append(problems, checkGroup(dir, schema));
    return problems;
}

} // namespace

std::vector<Problem> CheckDataDirectory(const fs::path& dir) {
    std::vector<Problem> problems;
    for (const auto& schema : AllTables())
        append(problems, checkTable(dir, schema));
    return problems;
}

} // namespace plr::cli
