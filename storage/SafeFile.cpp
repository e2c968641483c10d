#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pelmora::storage::safefile {

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Opens without ever blocking on the open itself: O_NONBLOCK keeps a FIFO
// with no writer from holding the open, and the caller checks what it got.
int OpenNonBlocking(const QByteArray& path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// The new file written beside the settings before it is renamed over them.
QByteArray TemporaryName(const QByteArray& path)
{
    return path + ".new-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

ReadResult ReadRegular(const QString& path, qsizetype maxBytes, QByteArray* bytes)
{
    const QByteArray native = Native(path);
    const int fd = OpenNonBlocking(native, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadResult::Absent;
        struct stat st {};
        if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return ReadResult::NotRegular;
        return ReadResult::Failed;
    }
    struct stat st {};
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &st) != 0)
        result = ReadResult::Failed;
    else if (!S_ISREG(st.st_mode))
        result = ReadResult::NotRegular;
    if (result != ReadResult::Read) {
        ::close(fd);
        return result;
    }
    if (st.st_size > maxBytes)
        result = ReadResult::TooLarge;
    // A regular file, where O_NONBLOCK means nothing: read it whole, or as
    // much of it as the limit allows.
    bytes->resize(static_cast<qsizetype>(std::min<off_t>(st.st_size, maxBytes)));
    qsizetype got = 0;
    while (got < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + got, static_cast<size_t>(bytes->size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break; // shrank while we read
        got += n;
    }
    bytes->truncate(got);
    ::close(fd);
    return result;
}

Stamp StampOf(const QString& path)
{
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

namespace {
// Set and cleared by tests while saves may run on other threads: each save
// takes its own reference to the hook as it is, so that clearing it never
// pulls a function out from under a save that is calling it.
struct RenameHookSlot {
    std::mutex lock;
    std::shared_ptr<const std::function<void()>> hook;
};
RenameHookSlot& RenameHook()
{
    static RenameHookSlot slot;
    return slot;
}
std::shared_ptr<const std::function<void()>> CurrentRenameHook()
{
    std::lock_guard guard(RenameHook().lock);
    return RenameHook().hook;
}
} // namespace

void SetBeforeRenameHook(std::function<void()> hook)
{
    auto next = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    std::lock_guard guard(RenameHook().lock);
    RenameHook().hook = std::move(next);
}

ReplaceResult ReplaceAtomically(const QString& path, const QByteArray& bytes, const Stamp* expected)
{
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists() && info.isFile())
        target = info.canonicalFilePath();
    const QByteArray native = Native(target);
    const QByteArray temporary = TemporaryName(native);

    // Created as any new file is (the umask applies); the permissions of a
    // file we replace are kept.
    const int fd = OpenNonBlocking(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return ReplaceResult::Failed;
    struct stat old {};
    if (::stat(native.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && expected && StampOf(path) != *expected) {
        ::unlink(temporary.constData());
        return ReplaceResult::Changed;
    }
    if (const auto hook = CurrentRenameHook())
        (*hook)();
    if (!written || !closed || ::rename(temporary.constData(), native.constData()) != 0) {
        ::unlink(temporary.constData());
        return ReplaceResult::Failed;
    }
    // The rename itself reaches the disk with the folder.
    const QByteArray folder = Native(QFileInfo(QFile::decodeName(native)).absolutePath());
    const int dir = OpenNonBlocking(folder, O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ReplaceResult::Replaced;
}

MergeResult ReplaceMerged(const QString& path, qsizetype maxBytes, bool lockHeld,
                          const std::function<Merged(ReadResult read, QByteArray& bytes)>& merge)
{
    constexpr int Attempts = 5;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        QByteArray bytes;
        const Stamp stamp = StampOf(path);
        const ReadResult read = ReadRegular(path, maxBytes, &bytes);
        const Merged merged = merge(read, bytes);
        if (merged.action != Merged::Write)
            return merged.action == Merged::Keep ? MergeResult::Kept : MergeResult::Failed;
        switch (ReplaceAtomically(path, merged.bytes, &stamp)) {
        case ReplaceResult::Replaced:
            if (lockHeld)
                RemoveLeftovers(path);
            return MergeResult::Replaced;
        case ReplaceResult::Changed:
            continue;
        case ReplaceResult::Failed:
            return MergeResult::Failed;
        }
    }
    return MergeResult::Failed;
}

MergeResult SaveUnderLock(const QString& path, qsizetype maxBytes, std::chrono::milliseconds lockWait,
                          WhenLocked whenLocked, SaveReports& reports,
                          const std::function<Merged(ReadResult read, QByteArray& bytes)>& merge, bool* late)
{
    if (late)
        *late = false;
    const auto failed = [&] {
        const QByteArray said = QByteArray(reports.what) + " could not be saved to";
        ReportOnce(&reports.failed, said.constData(), path);
        return MergeResult::Failed;
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failed();
    // The lock QSettings takes for a file, so that other programs sharing
    // it through QSettings wait for us and we for them.
    const QString lockPath = path + QLatin1String(".lock");
    const FileLock lock(lockPath, lockWait);
    if (lock.state() == FileLock::State::Busy && whenLocked == WhenLocked::Wait)
        return MergeResult::Busy;
    if (lock.state() == FileLock::State::Busy) {
        const QByteArray said = "saving " + QByteArray(reports.what)
            + " without the lock, which another program held too long:";
        ReportOnce(&reports.lock, said.constData(), lockPath);
    } else if (lock.state() == FileLock::State::Unusable) {
        const QByteArray said = "saving " + QByteArray(reports.what) + " without a lock, as none can be taken at";
        ReportOnce(&reports.lock, said.constData(), lockPath);
    }
    const MergeResult result = ReplaceMerged(path, maxBytes, lock.state() == FileLock::State::Held, merge);
    if (result == MergeResult::Failed)
        return failed();
    // The holder read the file before we replaced it and may rename its own
    // over ours at any moment.
    if (late && lock.state() == FileLock::State::Busy && result == MergeResult::Replaced)
        *late = true;
    return result;
}

void ReportOnce(bool* reported, const char* what, const QString& path)
{
    if (*reported)
        return;
    *reported = true;
    std::fprintf(stderr, "pelmora: %s %s\n", what, qPrintable(path));
}

namespace {

// The whole of the regular file at path (a link followed), however large;
// false when it cannot be read whole.
bool ReadWhole(const QByteArray& path, QByteArray* bytes)
{
    const int fd = OpenNonBlocking(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bytes->clear();
    char buffer[1 << 16];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes->append(buffer, got);
    }
    ::close(fd);
    return ok;
}

} // namespace

bool KeepAside(const QString& path, const QByteArray& bytes, const QString& suffix)
{
    const QByteArray native = Native(path);
    // What is kept is the file itself: through a link, the file it names
    // (a second name for the link would keep only the link, and the file's
    // bytes would go with the replace). Where no second name can be made
    // (another file system), a copy of all of it; what was read may be only
    // its beginning.
    QByteArray whole;
    bool haveWhole = false;
    for (int n = 0; n < 1000; ++n) {
        const QByteArray name = Native(path + suffix + (n ? QLatin1Char('.') + QString::number(n) : QString()));
        // Neither link nor O_EXCL takes a name already taken, by a copy or
        // anything else: that one is left alone and the next one tried.
        if (::linkat(AT_FDCWD, native.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (!haveWhole) {
            haveWhole = ReadWhole(native, &whole);
            if (!haveWhole && errno != ENOENT)
                return false;
            if (!haveWhole)
                whole = bytes; // gone meanwhile: what was read is all there is
            haveWhole = true;
        }
        const int fd = OpenNonBlocking(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = WriteAll(fd, whole) && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !written) {
            ::unlink(name.constData());
            return false;
        }
        return true;
    }
    return false;
}

void RemoveLeftovers(const QString& path)
{
    // A save writes its new file and renames it within moments; one that
    // has lain there for a minute belongs to a save that was killed.
    constexpr long long OldEnoughNs = 60'000'000'000LL;
    const QFileInfo info(path);
    const QByteArray folder = Native(info.absolutePath());
    const QByteArray prefix = Native(info.fileName()) + ".new-";
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long nowNs = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    // Read with plain readdir: a name filter would bring in a regular
    // expression engine, and its memory, for a prefix.
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.constData(), static_cast<size_t>(prefix.size())) != 0)
            continue;
        struct stat st {};
        // Only regular files of ours (by name and owner), never through a link.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::getuid())
            continue;
        if (nowNs - (st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec) >= OldEnoughNs)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

FileLock::FileLock(const QString& path, std::chrono::milliseconds wait) : path_(Native(path))
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + wait;
    for (;;) {
        const int fd = OpenNonBlocking(path_, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            // A directory, a FIFO, a link or a file we may not open: no
            // amount of waiting makes this a lock.
            if (fd >= 0)
                ::close(fd);
            state_ = State::Unusable;
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us removes the file as it lets go; a lock on
            // a removed file locks nothing, so check it is still the one.
            struct stat now {};
            if (::stat(path_.constData(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
                fd_ = fd;
                state_ = State::Held;
                return;
            }
            ::close(fd);
            continue;
        }
        ::close(fd);
        if (Clock::now() >= deadline) {
            state_ = State::Busy;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FileLock::~FileLock()
{
    if (fd_ < 0)
        return;
    ::unlink(path_.constData());
    ::close(fd_);
}

} // namespace pelmora::storage::safefile
