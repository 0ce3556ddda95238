/*
 * Checks a table and its index files without changing them, turning each problem and each thrown
 * Error into a Problem tied to its file. verifyTable compares the header's record count with the
 * records present, and tests every record's deletion flag and its numeric, date and logical
 * fields. verifyIndex derives from the table the entries the index should hold and walks the
 * stored B-tree in order. compareEntries then reports entries that are out of order, missing or
 * extra.
 */
#include "Verify.h"

#include "Dbf.h"
#include "FileIo.h"
#include "Ntx.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace plr::xbase {

namespace {

// The report lambdas enforce this cap; problems that verifyIndex pushes directly are not held to
// it.
constexpr size_t maxReported = 10; // per file: the first problems tell enough

// Drops all whitespace and upper-cases the rest, so "str( accno,4 )" becomes "STR(ACCNO,4)".
std::string normalized(std::string_view expression) {
    std::string result;
    for (char c : expression)
        if (!std::isspace(static_cast<unsigned char>(c)))
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool validDate(std::string_view text) {
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return true;
    if (text.size() != 8 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int y = std::stoi(std::string(text.substr(0, 4)));
    const int m = std::stoi(std::string(text.substr(4, 2)));
    const int d = std::stoi(std::string(text.substr(6, 2)));
    // February gets 29 here so that the leap test below decides the case: 19000229 fails because
    // 1900 divides by 100 but not by 400, while 20000229 passes.
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > days[m - 1])
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m != 2 || d < 29 || leap;
}

// Accepts leading blanks, one optional minus, then digits with at most one point; "-" alone, a
// trailing blank or "1.2.3" fails.
bool validNumber(std::string_view text) {
    if (text.find_first_not_of('*') == std::string_view::npos)
        return true; // overflowed, reads as 0
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return true;
    if (text[i] == '-')
        ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string fieldValueProblem(const FieldLayout& f, std::string_view value) {
    switch (f.type) {
    case 'N':
    case 'F':
        return validNumber(value) ? "" : "is not a number";
    case 'D':
        return validDate(value) ? "" : "is not a date";
    case 'L':
        // Only the first byte is tested, and a blank or '?' also passes.
        return std::string_view("TtFfYyNn? ").find(value[0]) != std::string_view::npos
                   ? ""
                   : "is not a logical value";
    default:
        return "";
    }
}

// The defaulted comparison orders by key, then by record number, which is the order an in-order
// walk of the index yields.
struct Entry {
    std::string key;
    std::uint32_t rec;
    auto operator<=>(const Entry&) const = default;
};

// Visits child i before key i and the last child after the last key, so entries come out in stored
// order. entries moves the list out, so one walk serves one call.
class IndexWalk {
  public:
    explicit IndexWalk(Index& index) : index_(index) {}

    std::vector<Entry> entries(std::uint32_t root) {
        visit(root, 0);
        return std::move(entries_);
    }

  private:
    void visit(std::uint32_t offset, int depth) {
        // Reaching a page twice, or going deeper than 64 pages, is reported as a loop; this also
        // bounds the recursion.
        if (depth > 64 || !visited_.insert(offset).second)
            throw Error(e4index, index_.fileName() + " is damaged: its pages form a loop");
        Index::Page& p = index_.page(offset);
        for (int i = 0; i <= p.n(); ++i) {
            if (p.child[i] != 0)
                visit(p.child[i], depth + 1);
            if (i < p.n())
                entries_.push_back(
                    {p.keys.substr(static_cast<size_t>(i) * index_.keyLength(), index_.keyLength()),
                     p.rec[i]});
        }
    }

    Index& index_;
    std::set<std::uint32_t> visited_;
    std::vector<Entry> entries_;
};

void compareEntries(const std::vector<Entry>& found, const std::vector<Entry>& expected,
                    const std::filesystem::path& ntx, std::vector<Problem>& problems) {
    auto report = [&](const std::string& message) {
        if (problems.size() < maxReported)
            problems.push_back({ntx, message});
    };
    // Each entry must be strictly greater than the one before it, so a repeated pair also counts
    // as a break; only the first break is reported.
    for (size_t i = 1; i < found.size(); ++i)
        if (!(found[i - 1] < found[i])) {
            report("entries out of order: record " + std::to_string(found[i].rec) +
                   " stands after record " + std::to_string(found[i - 1].rec));
            break;
        }
    std::vector<Entry> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    std::vector<Entry> missing, extra;
    // Both inputs must be sorted, and each surplus copy of an entry in found shows up as extra.
    std::set_difference(expected.begin(), expected.end(), sorted.begin(), sorted.end(),
                        std::back_inserter(missing));
    std::set_difference(sorted.begin(), sorted.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    for (const auto& e : missing)
        report("record " + std::to_string(e.rec) + " with key \"" + e.key +
               "\" is missing from the index");
    for (const auto& e : extra)
        report("the index holds record " + std::to_string(e.rec) + " under the key \"" + e.key +
               "\", which the table does not give");
}

} // namespace

std::vector<Problem> verifyTable(const std::filesystem::path& dbf) {
    std::vector<Problem> problems;
    auto report = [&](const std::string& message) {
        if (problems.size() < maxReported)
            problems.push_back({dbf, message});
    };
    try {
        struct stat st {};
        if (::stat(dbf.c_str(), &st) != 0)
            return {{dbf, "is missing"}};
        const int fd = ::open(dbf.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return {{dbf, "cannot be opened"}};
        FileCloser closer(fd);
        char head[32] = {};
        // A file under 32 bytes leaves head zeroed, so its declared count reads as 0.
        if (st.st_size >= 32)
            readExactly(fd, head, sizeof head, 0, dbf);
        const Table table(dbf, Table::Access::ReadOnly);
        std::uint32_t declared;
        // Bytes 4 to 7 hold the header's record count, which is copied in host byte order.
        std::memcpy(&declared, head + 4, 4);
        if (declared != static_cast<std::uint32_t>(table.count()))
            report("its header counts " + std::to_string(declared) + " records but " +
                   std::to_string(table.count()) +
                   " are in the file (an append was not counted; opening the table mends it)");
        for (long r = 1; r <= table.count(); ++r) {
            const char* record = table.record(r);
            if (record[0] != ' ' && record[0] != '*')
                report("record " + std::to_string(r) + " has an invalid deletion flag");
            for (const auto& f : table.fields()) {
                const std::string why =
                    fieldValueProblem(f, std::string_view(record + f.offset, f.length));
                if (!why.empty())
                    report("record " + std::to_string(r) + ": field " + f.name + " \"" +
                           std::string(record + f.offset, f.length) + "\" " + why);
            }
        }
    } catch (const Error& e) {
        // Exceptions of other types are not caught here.
        report(e.what());
    }
    return problems;
}

std::vector<Problem> verifyIndex(const std::filesystem::path& dbf, const std::filesystem::path& ntx,
                                 const std::string& expectedExpression) {
    std::vector<Problem> problems;
    try {
        if (!std::filesystem::exists(ntx))
            return {{ntx, "is missing"}};
        const Table table(dbf, Table::Access::ReadOnly);
        // The index is opened read-only; a damaged file, or an expression that does not fit the
        // table, throws Error(e4index), which the catch below turns into a problem.
        Index index(ntx, table, false);
        if (!expectedExpression.empty() &&
            normalized(index.header().expression) != normalized(expectedExpression))
            problems.push_back({ntx, "its key is \"" + index.header().expression + "\" where \"" +
                                         expectedExpression + "\" belongs"});
        std::vector<Entry> expected;
        for (long r = 1; r <= table.count(); ++r) {
            const char* record = table.record(r);
            // When the index skips deleted records, a record marked '*' is left out.
            if (index.admits(record))
                expected.push_back(
                    {index.key().build(std::string_view(record, table.recordLength())),
                     static_cast<std::uint32_t>(r)});
        }
        // Sorting puts equal keys in record-number order, so std::unique keeps each key's lowest
        // record: if records 7 and 3 are both keyed "0001", only record 3 remains.
        std::sort(expected.begin(), expected.end());
        if (index.header().unique) // one entry per key: the first record that has it
            expected.erase(
                std::unique(expected.begin(), expected.end(),
                            [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                expected.end());
        const auto found = IndexWalk(index).entries(index.header().root);
        compareEntries(found, expected, ntx, problems);
    } catch (const Error& e) {
        // This problem is added even past the cap.
        problems.push_back({ntx, e.what()});
    }
    return problems;
}

} // namespace plr::xbase
