#pragma once

#include <chrono>

namespace pelmora {

// Once the window has closed and everything the game keeps is on disk, what
// is left is letting go of the display and the sound server, which can hang
// (a clipboard manager that never takes the copied line keeps Qt's display
// connection waiting five seconds). From this call on, the program ends
// within bound with status, whatever they do.
void EndWithin(std::chrono::milliseconds bound, int status);

} // namespace pelmora
