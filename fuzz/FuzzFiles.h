// What the fuzz targets and their seed maker share: a scratch directory, whole-file reads
// and writes, and the ledger table that fuzz_ntx puts every index input beside.
#pragma once

#include "data/Schema.h"
#include "data/xbase/Code4.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plr::fuzz {

// The ledger table's alias, file names and the one tag fuzz_ntx lists in its group file.
inline constexpr std::string_view ledgerName = "FUZZ";

// A directory of this process's own, on a memory file system when there is one; it is
// left behind for the system to clear (the fuzzer may end the process at any point).
const std::filesystem::path& ScratchDirectory();

void WriteFile(const std::filesystem::path& file, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& file);

// Gives every field of the current record a value its type takes (variant 0 or 1), so the
// record is valid whatever the table's layout.
void FillFields(xbase::Data4& data, int variant);

// Tags over every kind of key the engine builds: DTOS and STR concatenations, a bare
// numeric field with and without decimals, a character field, a logical field, with and
// without the deleted-records filter, one unique.
std::vector<xbase::TagInfo> LedgerTags();

// Writes FUZZ.dbf (the fields of EXP5) into dir with its tags: records appended, the tags
// built, then more appends, changes and deletions made with the tags open, so the index
// files hold pages split and merged in place as well as bulk-built ones.
void MakeLedger(const std::filesystem::path& dir);

// The bytes of FUZZ.dbf as MakeLedger writes it, made once per process.
const std::string& LedgerTableBytes();

} // namespace plr::fuzz
