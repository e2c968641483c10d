/*
 * Builds a command's readable line by switching on its verb; a value outside the enumeration's
 * five falls through to an empty string.
 */
#include "MediaCommand.h"

namespace pelmora {

std::string MediaCommand::Text() const
{
    switch (verb) {
    case Verb::Open:
        return "open \"" + path + "\" alias " + alias;
    case Verb::Play:
        return "play " + alias + (notify ? " notify" : "");
    case Verb::Stop:
        return "stop " + alias;
    case Verb::SeekToStart:
        return "seek " + alias + " to start";
    case Verb::Close:
        return "close " + alias;
    }
    return {};
}

} // namespace pelmora
