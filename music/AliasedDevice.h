#pragma once

#include "MediaInterface.h"

#include <string>

namespace pelmora {

// One device, opened from a file under an alias: a command to another alias,
// or to the device while it is closed, does nothing; an Open while it is open
// does nothing either (the alias is taken). The players below carry out the
// verbs for the file they opened.
class AliasedDevice : public MediaInterface {
public:
    void Send(const MediaCommand& command, QObject* callback) final;
    bool IsOpen() const { return !alias_.empty(); }

protected:
    // Opens path and, when it can be played, takes alias (TakeAlias).
    virtual void Open(const std::string& path, const std::string& alias) = 0;
    virtual void Play(QObject* callback) = 0;
    virtual void Stop() = 0;
    virtual void SeekToStart() = 0;
    // Lets the file go, and with it the alias (DropAlias).
    virtual void Close() = 0;

    void TakeAlias(const std::string& alias) { alias_ = alias; }
    void DropAlias() { alias_.clear(); }

private:
    std::string alias_;
};

} // namespace pelmora
