// One copy of the program per data directory. The first copy holds an exclusive lock on
// the file .plr.lock in the data directory for as long as it runs; a second copy finds the
// lock taken and ends before it writes anything. The system drops the lock when the
// process ends, however it ends, so a crashed copy never leaves the directory locked.
// plrtool does not take this lock: its own writes are guarded by the table locks.
#pragma once

#include <filesystem>
#include <string>

namespace plr {

class InstanceLock {
  public:
    enum class State { Held, InUse, Failed };

    explicit InstanceLock(const std::filesystem::path& directory);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    // The message for a copy that may not run (InUse or Failed).
    const std::string& problem() const { return problem_; }

    static constexpr const char* kFileName = ".plr.lock";

  private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string problem_;
};

} // namespace plr
