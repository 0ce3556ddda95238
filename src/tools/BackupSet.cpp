/*
 * Shared helpers for backup, restore and upgrade. One finds out whether a directory is on a
 * removable medium, from where it is mounted or from the device's sysfs flag. ExclusiveTables
 * takes an exclusive non-blocking flock on each table file it finds and keeps the descriptors
 * until it is destroyed, so it must be built before the copying starts and outlive it.
 * TableFileProblem checks a candidate table in three stages: an exclusive open counts any
 * uncounted records, the table is verified, then its fields are compared with the schema. The rest
 * are small message and percentage helpers.
 */
#include "tools/BackupSet.h"

#include "data/Schema.h"
#include "data/Staging.h"
#include "data/xbase/Dbf.h"
#include "data/xbase/Verify.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace plr {

namespace {

namespace fs = std::filesystem;

// True only when the first non-blank character of the file is '1'. A missing or unreadable file
// gives false.
bool readsOne(const fs::path& file) {
    std::ifstream in(file);
    char flag = 0;
    return in >> flag && flag == '1';
}

// /sys/dev/block/MAJOR:MINOR is the device or partition the directory's file system is on;
// a partition's "removable" flag sits with its disk, one level up.
bool deviceIsRemovable(const fs::path& directory) {
    // stat gives the device number of the file system the directory is on. If stat fails, the
    // directory counts as not removable.
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0)
        return false;
    std::error_code ec;
    // canonical follows the sysfs link to the device's real directory. For a partition, that
    // directory lies inside its disk's directory, so parent_path reaches the disk's "removable"
    // flag.
    const fs::path device = fs::canonical("/sys/dev/block/" + std::to_string(major(st.st_dev)) +
                                              ":" + std::to_string(minor(st.st_dev)),
                                          ec);
    // A device with no sysfs block entry, such as one with no block device behind it, counts as
    // not removable.
    if (ec)
        return false;
    return readsOne(device / "removable") || readsOne(device.parent_path() / "removable");
}

bool mountedByTheDesktop(const fs::path& directory) {
    std::error_code ec;
    // weakly_canonical resolves symlinks and "..", so a link that leads into /media is caught. On
    // error the path is empty and neither prefix matches.
    const std::string path = fs::weakly_canonical(directory, ec).string();
    return path.starts_with("/media/") || path.starts_with("/run/media/");
}

} // namespace

// The mount-path test runs first, and either test alone is enough.
bool OnRemovableMedium(const fs::path& directory) {
    return mountedByTheDesktop(directory) || deviceIsRemovable(directory);
}

void FileMaintenance::inform(std::string_view text) const {
    messages.show(MsgType::Information, text, MsgButtons::Ok);
}

bool FileMaintenance::askOk(std::string_view text) const {
    return messages.show(MsgType::Information, text, MsgButtons::OkCancel) == MsgResult::Ok;
}

// A table is added to locks_ before its lock is tried, so the cleanup loop also closes the one
// that failed. The destructor does not run when the constructor throws, so that loop is the only
// release on failure.
ExclusiveTables::ExclusiveTables(const fs::path& dataDirectory) {
    for (const CopyStep& step : kCopySet) {
        const fs::path table =
            xbase::findFileIgnoringCase(dataDirectory, std::string(step.stem) + ".dbf");
        const int fd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // a missing table is reported by whoever needs it
        locks_.push_back(fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // errno is saved before the close calls, which may change it.
            const int error = errno;
            for (int lock : locks_)
                ::close(lock);
            // EWOULDBLOCK means another process holds a lock on the file. Any other error gets the
            // generic file-error text.
            throw FileError(error == EWOULDBLOCK
                                ? table.filename().string() +
                                      " is in use by another program; close it there and "
                                      "try again."
                                : FileErrorText(table, "cannot be locked", error));
        }
    }
}

ExclusiveTables::~ExclusiveTables() {
    for (int lock : locks_)
        ::close(lock);
}

// The shown lambda renames the file in a problem text. For example, with file x/ACC.tmp, the
// problem "ACC.tmp is damaged" and shownAs ACC.bak: name is "ACC.tmp " (8 characters) and
// substr(7) keeps " is damaged", giving "ACC.bak is damaged". Any other text becomes "ACC.bak: "
// followed by the problem.
std::string TableFileProblem(const fs::path& file, std::string_view stem, const fs::path& shownAs) {
    const auto shown = [&](const std::string& problem) {
        const std::string name = file.filename().string() + " ";
        return problem.starts_with(name) ? shownAs.string() + problem.substr(name.size() - 1)
                                         : shownAs.string() + ": " + problem;
    };
    try {
        // Records appended by a program that died before it counted them: any open of the
        // table counts them, as the program's own open would.
        const xbase::Table mend(file, xbase::Table::Access::Exclusive);
    } catch (const xbase::Error&) {
        // Whatever keeps the table from opening is reported below.
    }
    // Only the first problem verifyTable finds is reported. The schema check runs only on a table
    // that verified clean.
    if (const auto problems = xbase::verifyTable(file); !problems.empty())
        return shown(problems.front().message);
    const xbase::Table table(file, xbase::Table::Access::ReadOnly);
    for (const xbase::FieldDef& needed : SchemaOf(stem).fields) {
        const auto found = std::ranges::find_if(table.fields(), [&](const auto& field) {
            // Field names are matched without regard to case, and the first match is taken.
            return strcasecmp(field.name.c_str(), needed.name.c_str()) == 0;
        });
        if (found == table.fields().end())
            return shown("it has no field " + needed.name + ", which a " + std::string(stem) +
                         " table needs");
        // A float field 'F' is accepted where the schema wants numeric 'N'. Any other type
        // difference is a problem.
        const bool numeric = needed.type == 'N' && found->type == 'F';
        if (found->type != needed.type && !numeric)
            return shown("its field " + needed.name + " is of type " + found->type + " where a " +
                         std::string(stem) + " table has type " + needed.type);
    }
    return "";
}

std::string NotFoundMessage(const fs::path& file) {
    return "Unable to find " + file.string() + "\r\n" + "Function Aborted";
}

// A count of zero or less reports `to` and avoids the division. The product is taken in long long.
// For example, done 50, count 200, from 10, to 30 gives 10 + 50*20/200 = 15.
int PercentDone(long done, long count, int from, int to) {
    if (count <= 0)
        return to;
    return from + static_cast<int>(static_cast<long long>(done) * (to - from) / count);
}

} // namespace plr
