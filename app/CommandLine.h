#pragma once

#include "Day.h"
#include "Deal.h"

#include <optional>

namespace pelmora {

// How the game is to start, from the command line.
struct StartChoice {
    std::optional<DealNumber> deal; // --deal NUMBER
    bool daily = false;             // --daily: a day's deal
    std::optional<Day> day;         // --daily DATE: that day's (else today's)
    std::optional<int> colours;     // --colours 6|7; otherwise the stored mode
};

// The command line: --help, --version and --par print and end the program;
// --deal, --colours and --daily [DATE] choose the first deal. Read before any
// window or display is needed, so that the printing options work from a
// plain terminal or a build machine. Returns the exit code to end with, or
// -1 to go on and start the game as *choice says.
int HandleCommandLine(int argc, char** argv, StartChoice* choice);

} // namespace pelmora
