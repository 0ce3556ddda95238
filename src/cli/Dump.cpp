/*
 * Writes one table as CSV. The name is checked against the schema, the table is opened without its
 * indexes, and each record in file order becomes a row after a header row.
 */
#include "Dump.h"

#include "Csv.h"
#include "DataDirectory.h"
#include "ToolError.h"
#include "data/Cp1252.h"
#include "data/Schema.h"

#include <vector>

namespace plr::cli {

namespace {

// SchemaOf throws std::invalid_argument for an unknown name; that becomes a ToolError listing
// every table name.
const TableSchema& schemaNamed(std::string_view table) {
    try {
        return SchemaOf(table);
    } catch (const std::invalid_argument&) {
        std::string names;
        for (const auto& schema : AllTables())
            names += (names.empty() ? "" : ", ") + std::string(schema.name);
        throw ToolError("unknown table " + std::string(table) + " (the tables are " + names + ")");
    }
}

void writeRow(std::ostream& out, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i ? "," : "") << csvField(values[i]);
    out << '\n';
}

// Numbers are right-aligned in their fields; text keeps the blanks it starts with.
std::string_view withoutPadding(const xbase::Field4& field) {
    std::string_view text = field.view();
    const auto last = text.find_last_not_of(' ');
    // An all-blank value becomes empty; otherwise trailing blanks go, so "  ab  " in a C field
    // gives "  ab", and "   12.50" in a numeric field gives "12.50".
    text = last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
    if (field.type() != 'C')
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    return text;
}

} // namespace

void DumpTable(const std::filesystem::path& dir, std::string_view tableName, std::ostream& out) {
    const TableSchema& schema = schemaNamed(tableName);
    xbase::Code4 code4(dir);
    // The records are read in file order: a damaged index must not stand in the way.
    code4.autoOpen(false);
    xbase::Data4& table = OpenExistingTable(code4, schema.name);
    // No tag is selected, so top and skip follow record order.
    table.select(nullptr);

    std::vector<std::string> row{"deleted"};
    for (const auto& field : table.fields())
        row.push_back(field.name());
    writeRow(out, row);

    for (int rc = table.top(); rc == xbase::r4success; rc = table.skip()) {
        row.assign({table.deleted() ? "*" : ""});
        for (const auto& field : table.fields())
            row.push_back(Cp1252ToUtf8(withoutPadding(field)));
        writeRow(out, row);
    }
}

} // namespace plr::cli
