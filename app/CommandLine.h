#pragma once

namespace pelmora {

// The command line: --help and --version print and end the program; the
// game takes no other option or argument. Read before any window or display
// is needed, so that both work from a plain terminal or a build machine.
// Returns the exit code to end with, or -1 to go on and start the game.
int HandleCommandLine(int argc, char** argv);

} // namespace pelmora
