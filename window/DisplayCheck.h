#pragma once

#include <string>

namespace pelmora {

// Whether a window can be opened here. Empty when it can; otherwise a plain
// sentence for the player. Asked before Qt starts, because Qt ends the
// program with an abort when its display is missing.
std::string NoDisplayReason();

} // namespace pelmora
