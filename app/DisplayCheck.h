#pragma once

#include <string>

namespace pelmora {

// Whether a window can be opened here, as far as the environment tells
// without connecting to anything. Empty when it can; otherwise a plain
// sentence for the player. Asked before Qt starts, because Qt ends the
// program with an abort when its display is missing.
std::string NoDisplayReason();

// Held while the application object is built. Qt connects to the display
// then; when it cannot, it warns and aborts. Instead, the player is told in
// a plain sentence that the display cannot be reached, and the program ends
// with status 1. The program makes no connection of its own to find out
// beforehand (that cost every start a connection to the X server). Qt's
// other messages in that time pass through once the object is built, or
// before Qt's own fatal message when it fails for another reason.
class DisplayFailureReport {
public:
    DisplayFailureReport();
    ~DisplayFailureReport();
    DisplayFailureReport(const DisplayFailureReport&) = delete;
    DisplayFailureReport& operator=(const DisplayFailureReport&) = delete;
};

} // namespace pelmora
