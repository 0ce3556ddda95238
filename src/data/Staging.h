// New versions of several data files, put in place of the working ones all together.
//
// The new files are written into the staging directory ".plr-staging" inside the data
// directory (the same file system, so that a rename puts a whole file in place). commit()
// flushes them, writes a mark that they are complete and renames them over the working
// files. A run that dies before the mark leaves the working files as they were; one that
// dies after it leaves the mark, and the next FinishStaging (every Database does it when it
// is made) completes the renames. Either way the data directory ends with all the old files
// or all the new ones, never a mixture.
//
// While a run stages and commits it holds a lock on the data directory; FinishStaging
// leaves a directory that another program holds alone.
#pragma once

#include "FileOps.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace plr {

// A file that could not be written, read or replaced; the text names it and says why.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Staging {
  public:
    static constexpr const char* kDirectoryName = ".plr-staging";
    static constexpr const char* kCommitMark = "COMMITTED";

    // Takes the lock and makes an empty staging directory, after finishing what an
    // interrupted run left. Throws FileError when another program is replacing files or the
    // directory cannot be made.
    explicit Staging(const std::filesystem::path& dataDirectory, FileOps& files = SystemFileOps());
    // Without a commit, removes what was staged: the working files stay as they were.
    ~Staging();
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    const std::filesystem::path& directory() const { return directory_; }
    // Where to write the new version of the working file with this name: under the name the
    // data directory holds it by (names compared ignoring case), so that it replaces that
    // file and no second one appears beside it.
    std::filesystem::path fileFor(std::string_view name) const;

    // Puts every staged file in place. Throws FileError when the files cannot be flushed
    // or the mark written (nothing has changed then); a failure after the mark also throws,
    // and the next FinishStaging completes the change.
    void commit();

  private:
    std::filesystem::path dataDirectory_;
    std::filesystem::path directory_;
    FileOps& files_;
    int lock_ = -1;
    bool committed_ = false;
};

// Completes a committed staging directory an interrupted run left, or removes an
// uncommitted one. Nothing when there is none or another program is working in it.
void FinishStaging(const std::filesystem::path& dataDirectory, FileOps& files = SystemFileOps());

} // namespace plr
