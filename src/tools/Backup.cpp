/*
 * Copies each table of kCopySet from the data directory into a chosen directory as <stem>.bak
 * while the tables are held exclusively, moving the progress bar to each step's percentage. Each
 * file is copied to a .tmp name and renamed over the target; then the directory is synced, and the
 * target is read back from the medium and compared with the source. A failed attempt removes what
 * it wrote. A full disk or write protection asks the user and, on OK, writes the whole file again.
 * Any other failure stops the set, and Backup then reports the failure and hides the progress box.
 */
#include "tools/Backup.h"

#include "data/Staging.h"
#include "data/xbase/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace plr {

namespace {

namespace fs = std::filesystem;

// Reads until size bytes or end of file, retrying reads interrupted by a signal. It gives 0 or the
// failed read's errno, and got counts the bytes read so far.
int readUpTo(int fd, char* buffer, size_t size, size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return 0;
}

// What compareWithOriginal gives for a copy that holds other bytes; no error number is
// negative.
constexpr int kReadsBackOtherwise = -1;

// 0 when the copy holds the bytes of the original, kReadsBackOtherwise when it does not, or
// the error number of a failed read. The copy's pages are dropped from the system's cache
// first, so that they are read from the medium.
int compareWithOriginal(const fs::path& original, const fs::path& copy) {
    const int a = ::open(original.c_str(), O_RDONLY | O_CLOEXEC);
    if (a < 0)
        return errno;
    xbase::FileCloser closeA(a);
    const int b = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    if (b < 0)
        return errno;
    xbase::FileCloser closeB(b);
    ::posix_fadvise(b, 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(b, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Both files are read in 1 MiB chunks until a short chunk. A 2.5 MiB pair compares 1, 1, then
    // 0.5 MiB; a pair of exactly 1 MiB ends on a second, empty read on both sides.
    constexpr size_t chunk = 1 << 20;
    std::string left(chunk, '\0'), right(chunk, '\0');
    for (;;) {
        size_t gotLeft = 0, gotRight = 0;
        if (const int error = readUpTo(a, left.data(), chunk, gotLeft))
            return error;
        if (const int error = readUpTo(b, right.data(), chunk, gotRight))
            return error;
        // A difference in length shows up as unequal chunk sizes.
        if (gotLeft != gotRight || std::memcmp(left.data(), right.data(), gotLeft) != 0)
            return kReadsBackOtherwise;
        if (gotLeft < chunk)
            return 0;
    }
}

class BackupCopy {
  public:
    BackupCopy(FileMaintenance& run, const fs::path& directory)
        : run_(run), directory_(directory) {}

    bool copySet() {
        run_.progress.ShowProgress(true, kCopyingDataFiles);
        run_.progress.SetProgress(kCopySetStart);
        try {
            // Held for the whole loop and released on return or throw. A FileError from taking or
            // using it is shown and fails the set.
            const ExclusiveTables held(run_.dataDirectory());
            for (const CopyStep& step : kCopySet) {
                if (!copyOne(step.stem))
                    return false;
                run_.progress.SetProgress(step.percentAfter);
            }
        } catch (const FileError& error) {
            run_.inform(error.what());
            return false;
        }
        return true;
    }

  private:
    bool copyOne(std::string_view stem) {
        const std::string name = std::string(stem) + ".bak";
        const fs::path source =
            xbase::findFileIgnoringCase(run_.dataDirectory(), std::string(stem) + ".dbf");
        const fs::path target = directory_ / name;
        const fs::path temporary = directory_ / (name + ".tmp");
        std::error_code ec;
        if (!fs::exists(source, ec)) {
            run_.inform(NotFoundMessage(source));
            return false;
        }
        for (;;) {
            const int error = writeWhole(source, target, temporary);
            if (error == 0)
                return true;
            if (IsDiskFull(error)) {
                // The user puts in another disk; the whole file goes to it.
                if (!run_.askOk(std::string(kDiskFull) + name))
                    return false;
            } else if (IsWriteProtected(error)) {
                if (!run_.askOk(kWriteProtected))
                    return false;
            } else {
                run_.inform(error == kReadsBackOtherwise
                                ? target.string() + " does not read back as it was written: the "
                                                    "disk may be damaged."
                                : FileErrorText(target, "cannot be written", error));
                return false;
            }
        }
    }

    // 0, or the error that left no new target behind.
    int writeWhole(const fs::path& source, const fs::path& target, const fs::path& temporary) {
        FileOps& files = run_.files;
        int error = files.copy(source, temporary);
        if (error == 0)
            error = files.rename(temporary, target);
        if (error != 0) {
            files.remove(temporary);
            return error;
        }
        // The directory is synced after the rename so that the read-back compares the file as
        // stored. A copy that fails either step is removed, leaving no target.
        error = files.sync(directory_);
        if (error == 0)
            error = compareWithOriginal(source, target);
        if (error != 0)
            files.remove(target); // not whole, or not what the table holds
        return error;
    }

    FileMaintenance& run_;
    fs::path directory_;
};

} // namespace

bool Backup(FileMaintenance& run, const std::filesystem::path& directory) {
    const bool done = BackupCopy(run, directory).copySet();
    if (!done)
        run.inform(kBackupFailed);
    // Runs whether copySet succeeded or not, including after its early returns, which leave the
    // box shown.
    run.progress.ShowProgress(false, "");
    return done;
}

} // namespace plr
