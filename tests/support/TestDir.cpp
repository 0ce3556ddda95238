/*
 * Creates a uniquely named directory in the system temporary directory for one test, and deletes
 * it with everything in it on destruction.
 */
#include "TestDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace plr::test {

TestDir::TestDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plr-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TestDir::~TestDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace plr::test
