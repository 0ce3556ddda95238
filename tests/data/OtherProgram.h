// Another process holding a table: the tests of locks and of pack's skipping need one.
#pragma once

#include "data/xbase/Code4.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace plr::test {

// Another process that opens a table with its own table library handle in the given access
// mode and keeps it open until released.
class OtherProgram {
  public:
    OtherProgram(const std::filesystem::path& dir, std::string_view table, int accessMode) {
        if (pipe(ready_) != 0 || pipe(release_) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0)
            holdInChild(dir, table, accessMode);
        close(ready_[1]);
        close(release_[0]);
        char opened = 0;
        if (read(ready_[0], &opened, 1) != 1 || opened != 1)
            throw std::runtime_error("the other program could not open " + std::string(table));
    }
    ~OtherProgram() { release(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    void release() {
        if (pid_ <= 0)
            return;
        close(release_[1]);
        close(ready_[0]);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

  private:
    [[noreturn]] void holdInChild(const std::filesystem::path& dir, std::string_view table,
                                  int accessMode) {
        close(ready_[0]);
        close(release_[1]);
        try {
            xbase::Code4 code4(dir);
            code4.accessMode(accessMode);
            const char opened = code4.open(table) != nullptr ? 1 : 0;
            if (write(ready_[1], &opened, 1) == 1) {
                char ignored;
                [[maybe_unused]] auto n = read(release_[0], &ignored, 1);
            }
            code4.closeAll();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }

    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
};

} // namespace plr::test
