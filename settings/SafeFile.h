#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// File operations that never wait on what is found in a file's place: a
// FIFO, a device or a directory is never opened for reading in a way that
// can block, and a file is only ever replaced whole.
namespace pelmora::settings::safefile {

enum class ReadResult {
    Read,       // a regular file; its bytes are in *bytes
    Absent,     // nothing there (or a dangling link)
    NotRegular, // something other than a regular file: a FIFO, device, directory
    TooLarge,   // larger than the limit
    Failed,     // there, but could not be read
};

// Reads a regular file of at most maxBytes, following links.
ReadResult ReadRegular(const QString& path, qsizetype maxBytes, QByteArray* bytes);

// Replaces the file at path with bytes: written to a new file beside it,
// flushed to disk, then renamed over it, so that a crash or a full disk
// leaves either the old file or the new one, never a mixture. A link to a
// regular file is followed, so the linked file is the one replaced.
bool ReplaceAtomically(const QString& path, const QByteArray& bytes);

// An exclusive lock between processes (flock on a lock file beside the
// settings), waited for no longer than a bound. Released, and its file
// removed, when the object goes.
class FileLock {
public:
    enum class State {
        Held,     // ours until destroyed
        Busy,     // another process held it for the whole wait
        Unusable, // its place is taken by something that is not a lock file
    };
    FileLock(const QString& path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return state_; }

private:
    QByteArray path_;
    int fd_ = -1;
    State state_ = State::Busy;
};

} // namespace pelmora::settings::safefile
