/*
 * Wraps pread and pwrite in loops that continue after short transfers and EINTR until the whole
 * range is done, turning failures into Error values that name the file.
 */
#include "FileIo.h"

#include "Types.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace plr::xbase {

void readExactly(int fd, void* buffer, size_t size, std::uint64_t offset,
                 const std::filesystem::path& file) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(e4data,
                        file.filename().string() + " cannot be read: " + std::strerror(errno));
        // Zero bytes read means the file ends before offset plus size, which is reported as damage
        // rather than a read error.
        if (n == 0)
            throw Error(e4data, file.filename().string() +
                                    " is damaged: it ends before the data it announces");
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void writeExactly(int fd, const void* buffer, size_t size, std::uint64_t offset,
                  const std::filesystem::path& file) {
    const auto* p = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 made no progress; it is reported as a full disk so the loop
        // cannot spin.
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            const std::string why = error == ENOSPC ? "the disk is full"
                                    : error == EROFS || error == EACCES || error == EPERM
                                        ? "the medium is write-protected or read-only"
                                        : std::strerror(error);
            throw Error(e4write, file.filename().string() + " cannot be written: " + why);
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

} // namespace plr::xbase
