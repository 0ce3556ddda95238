// What backup, restore and upgrade share: the five data tables in the order they are
// copied, with the progress after each; what a run works with; the lock that keeps other
// programs off the tables meanwhile; and the messages of a missing or unwritable file.
#pragma once

#include "data/FileOps.h"
#include "data/Messages.h"
#include "data/Progress.h"
#include "data/Tables.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plr {

struct CopyStep {
    std::string_view stem; // the table's file is stem + ".dbf", its backup stem + ".bak"
    int percentAfter;
};

// PLR1 and the index and group files never travel: a restore rebuilds the indexes.
inline constexpr CopyStep kCopySet[] = {
    {"ACC", 30}, {"ACCI", 40}, {"FOLDER", 50}, {"EXP5", 90}, {"INC5", 100},
};
inline constexpr int kCopySetStart = 10;
inline constexpr std::string_view kCopyingDataFiles = "Copying Data Files";

// Whether the directory lies on a removable medium (a USB stick, a memory card, a floppy):
// the system marks the device removable, or the desktop mounted it under /media or
// /run/media.
bool OnRemovableMedium(const std::filesystem::path& directory);

// One backup, restore or upgrade: the data directory is the directory of db's table library.
struct FileMaintenance {
    Database& db;
    MessageSink& messages;
    Progress& progress;
    FileOps& files = SystemFileOps();
    std::function<bool(const std::filesystem::path&)> onRemovableMedium = OnRemovableMedium;

    const std::filesystem::path& dataDirectory() const { return db.Code4Handle.directory(); }
    void inform(std::string_view text) const;
    // An information box with OK and Cancel; true for OK.
    bool askOk(std::string_view text) const;
};

// Holds the five tables of the data directory so that no other program can open them
// while they are copied or replaced. Throws FileError naming a table another program has
// open.
class ExclusiveTables {
  public:
    explicit ExclusiveTables(const std::filesystem::path& dataDirectory);
    ~ExclusiveTables();
    ExclusiveTables(const ExclusiveTables&) = delete;
    ExclusiveTables& operator=(const ExclusiveTables&) = delete;

  private:
    std::vector<int> locks_;
};

// What is wrong with a table file that is to replace the data table `stem` ("" when
// nothing): it must be a sound table, every value readable, with every field the program
// reads from that table, of its type (widths and order are free, extra fields are kept).
// Records a program appended but did not count before it died are counted first, as any
// open of the table does. The text names the file as shownAs.
std::string TableFileProblem(const std::filesystem::path& file, std::string_view stem,
                             const std::filesystem::path& shownAs);

// "Unable to find " + file + "\r\n" + "Function Aborted".
std::string NotFoundMessage(const std::filesystem::path& file);

// The percentage a loop over count records has reached after done of them, from `from`
// to `to`, truncated: callers set the progress only when it changes.
int PercentDone(long done, long count, int from, int to);

} // namespace plr
