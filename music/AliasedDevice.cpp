/*
 * Sends a command on to the player's own virtual methods once the alias and open state allow it.
 */
#include "AliasedDevice.h"

namespace pelmora {

void AliasedDevice::Send(const MediaCommand& command, QObject* callback)
{
    if (command.verb == MediaCommand::Verb::Open) {
        if (!IsOpen())
            Open(command.path, command.alias);
        return;
    }
    // A closed device has an empty alias_, which a command with an empty alias would match without
    // the IsOpen check.
    if (!IsOpen() || command.alias != alias_)
        return;
    switch (command.verb) {
    case MediaCommand::Verb::Play:
        Play(command.notify ? callback : nullptr);
        break;
    case MediaCommand::Verb::Stop:
        Stop();
        break;
    case MediaCommand::Verb::SeekToStart:
        SeekToStart();
        break;
    case MediaCommand::Verb::Close:
        Close();
        break;
    // Not reached: Open has already returned above.
    case MediaCommand::Verb::Open:
        break;
    }
}

} // namespace pelmora
