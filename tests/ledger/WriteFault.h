// A disk that fills up: once armed for a file, writes to it succeed a given number of times
// and then fail with ENOSPC, as the table engine would meet them: until disarmed, or only a
// given number of times (the disk has room again once something else was deleted).
#pragma once

#include <filesystem>

namespace plr::test {

inline constexpr int kAlways = -1;

void FailWritesAfter(const std::filesystem::path& file, int successfulWrites,
                     int failingWrites = kAlways);
void StopFailingWrites();

// Disarms when the test ends, however it ends.
class WriteFault {
  public:
    WriteFault(const std::filesystem::path& file, int successfulWrites,
               int failingWrites = kAlways) {
        FailWritesAfter(file, successfulWrites, failingWrites);
    }
    ~WriteFault() { StopFailingWrites(); }
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;
};

} // namespace plr::test
