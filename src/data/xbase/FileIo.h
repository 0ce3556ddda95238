// Whole reads and writes at an offset, failing with an Error that names the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <unistd.h>

namespace plr::xbase {

void readExactly(int fd, void* buffer, size_t size, std::uint64_t offset,
                 const std::filesystem::path& file);
void writeExactly(int fd, const void* buffer, size_t size, std::uint64_t offset,
                  const std::filesystem::path& file);

class FileCloser {
  public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    void release() { fd_ = -1; }

  private:
    int fd_;
};

} // namespace plr::xbase
