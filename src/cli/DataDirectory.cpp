/*
 * Checks the data directory and its tables before a command starts, turning each missing piece
 * into a ToolError.
 */
#include "DataDirectory.h"

#include "ToolError.h"
#include "data/Schema.h"

namespace plr::cli {

std::filesystem::path ExistingDataDirectory(const std::filesystem::path& dir) {
    std::error_code error;
    // With the error_code overload, a status that cannot be read counts as not existing instead of
    // throwing.
    const auto status = std::filesystem::status(dir, error);
    if (!std::filesystem::exists(status))
        throw ToolError("data directory " + dir.string() + " does not exist");
    if (!std::filesystem::is_directory(status))
        throw ToolError(dir.string() + " is not a directory");
    return dir;
}

xbase::Data4& OpenExistingTable(xbase::Code4& code4, std::string_view name) {
    const auto path = xbase::findFileIgnoringCase(code4.directory(), std::string(name) + ".dbf");
    // The file is looked up first, so a missing table gets its own message, apart from a failed
    // open.
    if (!std::filesystem::exists(path))
        throw ToolError(path.filename().string() + " is missing from " +
                        code4.directory().string());
    xbase::Data4* table = code4.open(name);
    if (table == nullptr)
        ThrowLibraryError(code4, "cannot open " + path.filename().string());
    return *table;
}

void RequireDataTables(const std::filesystem::path& dir, bool withIndexes) {
    xbase::Code4 code4(dir);
    code4.autoOpen(withIndexes);
    for (const auto& schema : AllTables()) {
        if (schema.tags.empty()) // PLR1 has no index and is never packed
            continue;
        OpenExistingTable(code4, schema.name);
        // Closing after each test keeps only one table open at a time.
        code4.closeAll();
    }
}

} // namespace plr::cli
