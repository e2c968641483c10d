#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

#include <sys/types.h>

// File operations that never wait on what is found in a file's place: a
// FIFO, a device or a directory is never opened for reading in a way that
// can block, and a file is only ever replaced whole.
namespace pelmora::storage::safefile {

enum class ReadResult {
    Read,       // a regular file; its bytes are in *bytes
    Absent,     // nothing there (or a dangling link)
    NotRegular, // something other than a regular file: a FIFO, device, directory
    TooLarge,   // larger than the limit; its first maxBytes are in *bytes
    Failed,     // there, but could not be read
};

// Reads a regular file of at most maxBytes, following links.
ReadResult ReadRegular(const QString& path, qsizetype maxBytes, QByteArray* bytes);

// What a file was when it was read, to tell whether it has been replaced
// or changed since.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const Stamp&) const = default;
};
Stamp StampOf(const QString& path);

enum class ReplaceResult {
    Replaced,
    Changed, // with expected given: the file changed meanwhile; nothing written
    Failed,
};

// Replaces the file at path with bytes: written to a new file beside it,
// flushed to disk, then renamed over it, so that a crash or a full disk
// leaves either the old file or the new one, never a mixture. A link to a
// regular file is followed, so the linked file is the one replaced. With
// expected, the file must still be as stamped when the new one is ready to
// be renamed over it (the write may have stalled meanwhile).
ReplaceResult ReplaceAtomically(const QString& path, const QByteArray& bytes, const Stamp* expected = nullptr);

// What a merge makes of a file as read: new bytes to write in its place, or
// a reason to write nothing.
struct Merged {
    enum Action { Write, Keep, Fail } action = Write;
    QByteArray bytes;
};
enum class MergeResult {
    Replaced,
    Kept,
    Failed,
    Busy, // another held the lock for the whole wait, and nothing was written
};

// Reads the file at path (at most maxBytes of it; read says how that went),
// lets merge make the new file from what was read, and replaces the file
// with it only if nobody replaced or changed it after it was read: else it
// reads and merges again, up to five times. With the file's lock held, a
// replace also removes what killed saves left (RemoveLeftovers).
MergeResult ReplaceMerged(const QString& path, qsizetype maxBytes, bool lockHeld,
                          const std::function<Merged(ReadResult read, QByteArray& bytes)>& merge);

// What one kind of stored file says of its saves' trouble on stderr, once
// each: what the file is ("the settings"), and whether each was said.
struct SaveReports {
    const char* what;
    bool failed = false;
    bool lock = false;
};

// What a save does when another holds the lock for the whole wait.
enum class WhenLocked {
    // Saves all the same (a value that must reach the disk now), merged
    // with what the file holds just before and only if nobody replaced it
    // meanwhile. The other's rename may still land on top: *late is set,
    // and the caller merges again once the lock is free (LateRenameWait).
    GoAhead,
    // Writes nothing and answers Busy, to be tried again later.
    Wait,
};
inline constexpr std::chrono::milliseconds LateRenameWait{10000};

// Saves the file at path as every stored file is saved: its folder made,
// the lock beside it (path + ".lock") waited for at most lockWait, then
// ReplaceMerged. A lock file that cannot be one (a directory in its place)
// never holds a save up. Failures and a save without the lock are said
// once (reports).
MergeResult SaveUnderLock(const QString& path, qsizetype maxBytes, std::chrono::milliseconds lockWait,
                          WhenLocked whenLocked, SaveReports& reports,
                          const std::function<Merged(ReadResult read, QByteArray& bytes)>& merge,
                          bool* late = nullptr);

// For tests: called in every replace between the last check that the file
// is as it was read and the rename, on the saving thread (null: nothing).
void SetBeforeRenameHook(std::function<void()> hook);

// Says "pelmora: WHAT PATH" on stderr, the first time only (*reported).
void ReportOnce(bool* reported, const char* what, const QString& path);

// The file at path kept beside it as it is, as path + suffix, or with ".1",
// ".2" ... after that when the name is taken: an earlier copy is never
// overwritten. Through a symbolic link, the file it names is kept, not the
// link. A second name for the same file where the file system has them;
// else a new file holding all of it (bytes, what was read of it, only if
// it is gone meanwhile). False when neither could be made: the file must
// then not be replaced.
bool KeepAside(const QString& path, const QByteArray& bytes, const QString& suffix);

// Removes the new files that saves killed before their rename left beside
// path (ReplaceAtomically's), once they are older than a save can take.
// Only called while holding the lock, so that no save of ours is running.
void RemoveLeftovers(const QString& path);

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

} // namespace pelmora::storage::safefile
