/*
 * Passes the arguments after the program name, and whether stderr is a terminal, to RunPlrTool.
 */
#include "PlrTool.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    return plr::cli::RunPlrTool({argv + 1, argv + argc}, std::cout, std::cerr,
                                isatty(STDERR_FILENO) == 1);
}
