/*
 * Takes the one-copy lock for a data directory with flock on .plr.lock. The outcome is left in
 * state_, and problem_ holds the text to show when the lock is not held.
 */
#include "app/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plr {

namespace {

std::string LockFailure(const std::filesystem::path& file, int error) {
    return "Unable to lock the data files in this directory: " + file.string() + ": " +
           std::strerror(error) + "\r\nProgram will now terminate.";
}

} // namespace

InstanceLock::InstanceLock(const std::filesystem::path& directory) {
    const std::filesystem::path file = directory / kFileName;
    // O_CREAT makes the lock file on first use; O_CLOEXEC keeps started child processes from
    // inheriting the locked descriptor.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        problem_ = LockFailure(file, errno);
        return;
    }
    // LOCK_NB returns at once instead of waiting for the other copy to end.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
        return;
    }
    // errno is saved first because close may change it.
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    // Any error other than EWOULDBLOCK leaves state_ at its initial Failed.
    if (error == EWOULDBLOCK) {
        state_ = State::InUse;
        problem_ = "PLR is already running on the data files in this directory.\r\n"
                   "Only one copy of the program can use them at a time.";
    } else {
        problem_ = LockFailure(file, error);
    }
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace plr
