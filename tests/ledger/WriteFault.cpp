// The engine writes every byte through pwrite; this program's own pwrite takes the place of
// the C library's and lets a chosen file run out of space.
#include "WriteFault.h"

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plr::test {

namespace {

struct Fault {
    bool armed = false;
    dev_t device = 0;
    ino_t inode = 0;
    int writesLeft = 0;
    int failuresLeft = kAlways;
};

Fault fault;

bool shouldFail(int fd) {
    if (!fault.armed)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != fault.device || st.st_ino != fault.inode)
        return false;
    if (fault.writesLeft > 0) {
        --fault.writesLeft;
        return false;
    }
    if (fault.failuresLeft == 0)
        return false;
    if (fault.failuresLeft > 0)
        --fault.failuresLeft;
    return true;
}

} // namespace

void FailWritesAfter(const std::filesystem::path& file, int successfulWrites, int failingWrites) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        throw std::runtime_error("no file " + file.string());
    fault = {true, st.st_dev, st.st_ino, successfulWrites, failingWrites};
}

void StopFailingWrites() {
    fault.armed = false;
}

} // namespace plr::test

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    if (plr::test::shouldFail(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return ::syscall(SYS_pwrite64, fd, buffer, size, offset);
}
