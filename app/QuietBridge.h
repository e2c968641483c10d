#pragma once

namespace pelmora {

// Keeps what Qt's AT-SPI bridge says of a screen reader's questions off
// stderr: thousands of lines a game under Orca, about nothing a player can
// act on. Qt 6.8 warns in its category of every object asked for that is
// gone (a closed box, a menu's popup) and of every table cell asked for
// its row, which the board's cells do not tell because Orca would then read
// a whole row at every move to another. Qt 6.4 warns, uncategorised, each
// time the reader takes longer than a tenth of a second to look at a key
// (the key is then delivered all the same). QT_LOGGING_RULES still turns
// the category's warnings on. Every other message goes on to the handler
// in place when it is called.
void QuietScreenReaderBridge();

} // namespace pelmora
