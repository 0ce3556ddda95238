/*
 * Replaces several working data files with new versions as one change, under an exclusive flock on
 * the data directory. A Staging object takes the lock and finishes any leftover staging directory
 * before making a fresh one. New files are written into it, and commit() flushes them, writes the
 * mark, flushes the directory and renames each file over its working namesake. finishLocked is the
 * one routine that applies a marked directory or discards an unmarked one. Staging's commit and
 * FinishStaging both use it, so an interrupted run is completed either by the next Staging or by
 * the next FinishStaging.
 */
#include "Staging.h"

#include "xbase/Code4.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plr {

namespace {

namespace fs = std::filesystem;

// Turns a non-zero error number from a FileOps call into a FileError naming the file and what
// failed; zero passes.
void check(int error, const fs::path& file, std::string_view doing) {
    if (error != 0)
        throw FileError(FileErrorText(file, doing, error));
}

fs::path stagingOf(const fs::path& dataDirectory) {
    return dataDirectory / Staging::kDirectoryName;
}

// The staged files, without the mark, in name order.
std::vector<fs::path> stagedFiles(const fs::path& staging) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error_code overload, a missing or unreadable staging directory gives an empty list
    // instead of throwing.
    for (const auto& entry : fs::directory_iterator(staging, ec))
        if (entry.path().filename() != Staging::kCommitMark)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Leaves nothing of the staging directory; the files it held are not needed any more.
void clear(const fs::path& staging, FileOps& files) {
    for (const fs::path& file : stagedFiles(staging))
        files.remove(file);
    files.remove(staging / Staging::kCommitMark);
    files.remove(staging);
}

// With the lock held: puts committed files in place, then clears the staging directory.
void finishLocked(const fs::path& dataDirectory, FileOps& files) {
    const fs::path staging = stagingOf(dataDirectory);
    std::error_code ec;
    if (!fs::exists(staging, ec))
        return;
    // Only a marked directory is applied. Without the mark the staged files may be incomplete, so
    // they are just removed, and the working files stay as they were.
    if (fs::exists(staging / Staging::kCommitMark, ec)) {
        for (const fs::path& file : stagedFiles(staging)) {
            const fs::path working = dataDirectory / file.filename();
            check(files.rename(file, working), working, "cannot be replaced");
        }
        // The renames are flushed before the mark is removed by clear, so a crash in between still
        // finds the mark and repeats the renames on the next run.
        check(files.sync(dataDirectory), dataDirectory, "cannot be written");
    }
    clear(staging, files);
    // The working files are already in place here, so a failed flush of the clean-up throws
    // nothing.
    files.sync(dataDirectory);
}

// The lock on the data directory, or -1 when another program holds it.
int lockDirectory(const fs::path& dataDirectory) {
    // O_CLOEXEC keeps a started child process from inheriting the descriptor and with it the lock.
    const int fd = ::open(dataDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(FileErrorText(dataDirectory, "cannot be opened", errno));
    // Non-blocking exclusive flock: it fails at once with EWOULDBLOCK when another process holds
    // it. The lock lasts while this descriptor stays open.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return -1;
    throw FileError(FileErrorText(dataDirectory, "cannot be locked", error));
}

} // namespace

Staging::Staging(const fs::path& dataDirectory, FileOps& files)
    : dataDirectory_(dataDirectory), directory_(stagingOf(dataDirectory)), files_(files) {
    lock_ = lockDirectory(dataDirectory_);
    if (lock_ < 0)
        throw FileError("Another program is replacing the data files in " +
                        dataDirectory_.string() + "; try again when it has finished.");
    // A throwing constructor runs no destructor, so the lock is released here before rethrowing.
    try {
        // Leftovers are finished under the same lock first. mkdir then fails if a staging
        // directory still exists, so a new run never mixes its files with old ones.
        finishLocked(dataDirectory_, files_);
        if (::mkdir(directory_.c_str(), 0755) != 0)
            throw FileError(FileErrorText(directory_, "cannot be made", errno));
    } catch (...) {
        ::close(lock_);
        throw;
    }
}

Staging::~Staging() {
    if (!committed_)
        clear(directory_, files_);
    ::close(lock_);
}

fs::path Staging::fileFor(std::string_view name) const {
    return directory_ / xbase::findFileIgnoringCase(dataDirectory_, name).filename();
}

void Staging::commit() {
    for (const fs::path& file : stagedFiles(directory_))
        check(files_.sync(file), file, "cannot be written");
    const fs::path mark = directory_ / kCommitMark;
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0)
        throw FileError(FileErrorText(mark, "cannot be written", errno));
    // The staged files and the mark are on the medium before the first working file goes.
    if (const int error = files_.sync(directory_); error != 0) {
        // Without the mark the directory counts as uncommitted: this object's destructor and any
        // later FinishStaging remove it instead of applying it.
        files_.remove(mark);
        throw FileError(FileErrorText(directory_, "cannot be written", error));
    }
    // Set before the renames, so that a throw from them leaves the staged files and the mark for
    // the next FinishStaging instead of letting the destructor clear them.
    committed_ = true;
    finishLocked(dataDirectory_, files_);
}

void FinishStaging(const fs::path& dataDirectory, FileOps& files) {
    std::error_code ec;
    // Checked before locking, so a directory with nothing staged is never locked.
    if (!fs::exists(stagingOf(dataDirectory), ec))
        return;
    const int lock = lockDirectory(dataDirectory);
    // Another process holds the directory and will finish or discard the staging itself.
    if (lock < 0)
        return;
    try {
        finishLocked(dataDirectory, files);
    } catch (...) {
        ::close(lock);
        throw;
    }
    ::close(lock);
}

} // namespace plr
