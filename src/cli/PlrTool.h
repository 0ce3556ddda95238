// plrtool's commands, callable from tests: the executable only passes its arguments on.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace plr::cli {

// args without the program name. Command output goes to out; errors go to err as
// "plrtool: <message>". With progressBar, long commands draw their progress on err.
// Returns the exit code: 0 when the command succeeded (check: when all is sound).
int RunPlrTool(std::vector<std::string> args, std::ostream& out, std::ostream& err,
               bool progressBar = false);

} // namespace plr::cli
