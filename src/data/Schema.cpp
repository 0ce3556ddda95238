/*
 * Describes the six tables in one list, built once and shared, that the rest of the data layer
 * looks up by name. Each entry gives the fields the program creates a table with, the group name
 * and tags its indexes are made from, and the files whose absence triggers a start-up rebuild.
 * SchemaOf finds an entry with a linear, case-insensitive search and throws on an unknown name.
 */
#include "Schema.h"

#include <stdexcept>
#include <strings.h>

namespace plr {

namespace {

// The condition every tag carries: a record marked deleted makes it false.
const std::string notDeleted = ".NOT. DELETED()";

// ACC and ACCI share this layout, so the same field list is built for both.
std::vector<xbase::FieldDef> accountFields() {
    return {{"ACCNO", 'N', 4, 0}, {"ACDESC", 'C', 30, 0}, {"ACDED", 'L', 1, 0}};
}

std::vector<TableSchema> buildSchemas() {
    return {
        {"ACC", accountFields(), "Acc", {{"AccTag", "STR(ACCNO, 4)", notDeleted}},
         {"AccTag.ntx", "Acc.cgp"}},
        {"ACCI", accountFields(), "AccI", {{"AccITag", "STR(ACCNO, 4)", notDeleted}},
         {"AccITag.ntx", "AccI.cgp"}},
        {"FOLDER",
         {{"FOLNO", 'N', 4, 0}, {"FOLNAME", 'C', 30, 0}},
         "Folder",
         {{"FolTag", "FOLNO", notDeleted}},
         {"FolTag.ntx", "Folder.cgp"}},
        {"EXP5",
         {{"EXPDATE", 'D', 8, 0},
          {"CHECKNO", 'N', 8, 0},
          {"ACCNO", 'N', 4, 0},
          {"FOLNO", 'N', 4, 0},
          {"PAYTO", 'C', 30, 0},
          {"AMOUNT", 'N', 10, 2},
          {"EMEMO", 'C', 30, 0},
          {"ARCHIVE", 'L', 1, 0}},
         "exp5",
         {{"EDate", "DTOS(EXPDATE) + STR(ACCNO,4)", notDeleted},
          {"EAcc", "STR(ACCNO,4) + DTOS(EXPDATE)", notDeleted}},
         {"EDate.ntx", "EAcc.ntx", "Exp5.cgp"}},
        {"INC5",
         {{"INCACC", 'N', 4, 0},
          {"INCDATE", 'D', 8, 0},
          {"INCDESC", 'C', 30, 0},
          {"INCAMT", 'N', 10, 2},
          {"FOLNO", 'N', 4, 0},
          {"INCIMP", 'L', 1, 0},
          {"ARCHIVE", 'L', 1, 0}},
         "INC5",
         {{"IncDate", "DTOS(INCDATE)", notDeleted},
          {"IncAcc", "Str(IncAcc,4,0)+DTOS(INCDATE)", notDeleted}},
         {"IncDate.ntx", "IncAcc.ntx", "INC5.cgp"}},
        {"PLR1",
         {{"FYMONTH", 'N', 2, 0}, {"FYDAY", 'N', 2, 0}, {"FONTNAME", 'C', 60, 0},
          {"FONTSIZE", 'N', 3, 0}},
         "",
         {},
         {}},
    };
}

} // namespace

const std::vector<TableSchema>& AllTables() {
    // Built on the first call only; each later call returns the same vector, so references into it
    // stay valid for the whole run.
    static const std::vector<TableSchema> schemas = buildSchemas();
    return schemas;
}

const TableSchema& SchemaOf(std::string_view name) {
    // Sizes are compared first, so strncasecmp over name.size() compares both whole names without
    // needing a terminating NUL; "exp5" finds EXP5, but "EXP" does not.
    for (const auto& schema : AllTables())
        if (schema.name.size() == name.size() &&
            strncasecmp(schema.name.data(), name.data(), name.size()) == 0)
            return schema;
    throw std::invalid_argument("Unknown table " + std::string(name));
}

} // namespace plr
