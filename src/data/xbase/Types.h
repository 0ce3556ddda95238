// Codes, errors and descriptions shared by every part of the table engine.
#pragma once

#include <stdexcept>
#include <string>

namespace plr::xbase {

enum ReturnCode : int {
    r4success = 0,
    r4after = 2, // seek stopped on a greater key
    r4eof = 3,
    r4bof = 4,
    r4entry = 5, // go to a record number the table does not have
};

enum ErrorCode : int {
    e4none = 0,
    e4open = -60,   // a file could not be opened (missing, held by another program)
    e4data = -80,   // a table file is damaged
    e4write = -70,  // a write failed (disk full, read-only medium)
    e4create = -20, // a file could not be created
    e4fieldName = -210,
    e4tagName = -330,
    e4index = -310, // an index file is damaged or does not fit its table
    e4expression = -400,
    e4lock = -50, // another program holds the table exclusively
};

class Error : public std::runtime_error {
  public:
    Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

struct FieldDef {
    std::string name; // up to 10 characters
    char type;        // 'C', 'N', 'D', 'L'
    int length;
    int decimals = 0;
};

struct TagInfo {
    std::string name;       // the tag file is name + ".ntx"
    std::string expression; // e.g. "STR(ACCNO,4) + DTOS(EXPDATE)"
    std::string filter;     // "" or ".NOT. DELETED()"
    bool unique = false;
};

} // namespace plr::xbase
