// A disk that fills up: once armed for a file, writes to it succeed a given number of times
// and then fail with ENOSPC until disarmed, as the table engine would meet them.
#pragma once

#include <filesystem>

namespace plr::test {

void FailWritesAfter(const std::filesystem::path& file, int successfulWrites);
void StopFailingWrites();

// Disarms when the test ends, however it ends.
class WriteFault {
  public:
    WriteFault(const std::filesystem::path& file, int successfulWrites) {
        FailWritesAfter(file, successfulWrites);
    }
    ~WriteFault() { StopFailingWrites(); }
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;
};

} // namespace plr::test
