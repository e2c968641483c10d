#pragma once

#include "MediaCommand.h"

#include <QEvent>

class QObject;

namespace pelmora {

// A MIDI player that opens a file under an alias, plays it with an
// end-of-piece notification, stops, rewinds and closes. Results are not
// reported: a command that cannot be carried out does nothing.
class MediaInterface {
public:
    virtual ~MediaInterface() = default;
    // callback: the object that receives a MediaNotifyEvent when a
    // "play ... notify" ends; null otherwise.
    virtual void Send(const MediaCommand& command, QObject* callback) = 0;
    // The player asked for music: an audio output that failed a while ago
    // is tried again at the next play instead of after a hold-off.
    virtual void RetryOutputNow() {}
    // No music for a while: stop and free what playing holds; the next Play
    // starts the piece from its beginning.
    virtual void ReleaseUntilPlayed() {}
    // The music's loudness, in percent of full.
    virtual void SetVolume(int /*percent*/) {}
};

// Posted to the callback object on the user-interface thread when a played
// piece reaches its end, with the flag Successful. The flag is a number so
// that a receiver can tell that ending from any other it might be handed
// (the window hook restarts the piece on Successful alone).
class MediaNotifyEvent : public QEvent {
public:
    enum Flag { Successful = 1 };
    static QEvent::Type EventType();

    MediaNotifyEvent(int flag, int deviceId) : QEvent(EventType()), flag_(flag), deviceId_(deviceId) {}
    int flag() const { return flag_; }
    int deviceId() const { return deviceId_; }

private:
    int flag_;
    int deviceId_;
};

} // namespace pelmora
