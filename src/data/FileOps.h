// The file-system calls of the operations that copy and replace whole files (backup,
// restore, upgrade), behind one seam: tests make a copy fail the way a full disk or a
// read-only medium makes it fail, or end the process between two calls.
#pragma once

#include <filesystem>
#include <string>

namespace plr {

class FileOps {
  public:
    virtual ~FileOps() = default;

    // Each gives 0 or the system's error number (ENOSPC, EROFS, EACCES, ...).

    // Copies source into target (created, or emptied first) and flushes target to its medium.
    virtual int copy(const std::filesystem::path& source, const std::filesystem::path& target);
    // Flushes a file, or a directory's entries, to the medium.
    virtual int sync(const std::filesystem::path& path);
    // Replaces to by from in one step.
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // Removes a file or an empty directory; one that is not there is no error.
    virtual int remove(const std::filesystem::path& path);
};

// The system's own calls.
FileOps& SystemFileOps();

// "EXP5.bak cannot be written: the disk is full", for an error number of the calls above.
std::string FileErrorText(const std::filesystem::path& file, std::string_view doing, int error);

// The error numbers of a full disk and of a medium that may not be written.
bool IsDiskFull(int error);
bool IsWriteProtected(int error);

} // namespace plr
