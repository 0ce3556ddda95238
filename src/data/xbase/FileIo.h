// Little-endian integers and whole reads and writes at an offset, failing with an Error
// that names the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <unistd.h>

namespace plr::xbase {

// Little-endian integers, as both file formats store them.
inline std::uint16_t u16(const char* p) {
    // The bytes are cast through unsigned char, so a byte of 0x80 or more adds its value instead
    // of sign-extending into the upper bits.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      static_cast<unsigned char>(p[1]) << 8);
}
// Built from two 16-bit halves, the lower half read first; u64 does the same with two 32-bit
// halves.
inline std::uint32_t u32(const char* p) {
    return static_cast<std::uint32_t>(u16(p)) | static_cast<std::uint32_t>(u16(p + 2)) << 16;
}
inline std::uint64_t u64(const char* p) {
    return static_cast<std::uint64_t>(u32(p)) | static_cast<std::uint64_t>(u32(p + 4)) << 32;
}
// Writes the low byte first and keeps only the low 16 bits of v; the wider writers split their
// value the same way.
inline void putU16(char* p, unsigned v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8 & 0xFF);
}
inline void putU32(char* p, std::uint32_t v) {
    putU16(p, v & 0xFFFF);
    putU16(p + 2, v >> 16);
}
inline void putU64(char* p, std::uint64_t v) {
    putU32(p, static_cast<std::uint32_t>(v));
    putU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

void readExactly(int fd, void* buffer, size_t size, std::uint64_t offset,
                 const std::filesystem::path& file);
void writeExactly(int fd, const void* buffer, size_t size, std::uint64_t offset,
                  const std::filesystem::path& file);

// Closes the descriptor when the scope ends, unless release() was called first. Copying is
// deleted, so only one object can close a given descriptor.
class FileCloser {
  public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    // After release the destructor leaves the descriptor open and the caller owns it.
    void release() { fd_ = -1; }

  private:
    int fd_;
};

} // namespace plr::xbase
