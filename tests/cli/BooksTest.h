// plrtool run in-process on a data directory of the test's own.
#pragma once

#include "PlrTool.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace plr::cli {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

class BooksTest : public ::testing::Test {
  protected:
    ToolRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--dir", books.string()});
        std::ostringstream out, err;
        const int code = RunPlrTool(args, out, err);
        return {code, out.str(), err.str()};
    }

    // Every byte of every file in the data directory and its history folder: a refused
    // command leaves them alone.
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> contents;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(books)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            contents[std::filesystem::relative(entry.path(), books).string()] = {
                std::istreambuf_iterator<char>(in), {}};
        }
        return contents;
    }

    test::TestDir dir;
    std::filesystem::path books = dir / "books";
};

} // namespace plr::cli
