/*
 * Implements the FileOps calls with POSIX system calls, each returning 0 or an errno value instead
 * of throwing. copy opens both files, moves the bytes with copyBytes and writeAll, then fsyncs and
 * closes the target so that a failure up to and including the close is reported; sync, rename and
 * remove wrap one call each. IsDiskFull and IsWriteProtected group error numbers so that
 * FileErrorText can give a plain reason for the common cases.
 */
#include "FileOps.h"

#include "xbase/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plr {

namespace {

// write may take fewer bytes than asked, so the loop keeps going until every byte is written; an
// interrupted call is retried.
int writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A write that takes nothing would loop forever, so it is reported as a full disk.
        if (n == 0)
            return ENOSPC;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Within the kernel where the file system allows it, else through a buffer. Both move the
// files' offsets, so the two ways can follow each other.
int copyBytes(int in, int out, off_t size) {
    off_t done = 0;
    std::string buffer;
    while (done < size) {
        ssize_t n = 0;
        if (buffer.empty()) {
            // Null offsets make the call use and advance both files' own offsets, so a later read
            // continues where the kernel copy stopped.
            n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(size - done), 0);
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                // These errors mean the kernel cannot copy between these files; a non-empty buffer
                // switches every later pass to read and write.
                buffer.resize(1 << 20);
                continue;
            }
        } else {
            n = ::read(in, buffer.data(), buffer.size());
            if (n > 0)
                if (const int error = writeAll(out, buffer.data(), static_cast<size_t>(n)))
                    return error;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A copy that ends early this way still returns 0.
        if (n == 0)
            break; // the source got shorter while it was copied
        done += n;
    }
    return 0;
}

} // namespace

int FileOps::copy(const std::filesystem::path& source, const std::filesystem::path& target) {
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    xbase::FileCloser closeIn(in);
    struct stat st {};
    if (::fstat(in, &st) != 0)
        return errno;
    // O_TRUNC empties an existing target so no old bytes remain past the new end; a new file gets
    // mode 0644 less the umask.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return errno;
    xbase::FileCloser closeOut(out);
    if (const int error = copyBytes(in, out, st.st_size); error != 0)
        return error;
    // The data must reach the medium before the caller relies on the copy, for example by renaming
    // over an original.
    if (::fsync(out) != 0)
        return errno;
    // The closer is released so the close is made once, by hand, and its result can be checked.
    closeOut.release();
    // Some file systems report a failed write only when the file is closed.
    return ::close(out) == 0 ? 0 : errno;
}

int FileOps::sync(const std::filesystem::path& path) {
    // Opening read-only also works on a directory, which is how its entries are flushed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    xbase::FileCloser closer(fd);
    return ::fsync(fd) == 0 ? 0 : errno;
}

int FileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // POSIX rename replaces an existing to in one step.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FileOps::remove(const std::filesystem::path& path) {
    // A path that is already gone counts as removed.
    if (::remove(path.c_str()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

FileOps& SystemFileOps() {
    // One instance for the process, made on first use.
    static FileOps system;
    return system;
}

bool IsDiskFull(int error) {
    // EDQUOT is a quota that is used up and EFBIG a file grown past its limit; both read to the
    // user as a full disk.
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

bool IsWriteProtected(int error) {
    return error == EROFS || error == EACCES || error == EPERM;
}

std::string FileErrorText(const std::filesystem::path& file, std::string_view doing, int error) {
    const std::string why = IsDiskFull(error)         ? "the disk is full"
                            : IsWriteProtected(error) ? "the disk is write-protected or read-only"
                                                      : std::strerror(error);
    return file.string() + " " + std::string(doing) + ": " + why;
}

} // namespace plr
