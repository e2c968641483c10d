#include "MidiFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::midi {

namespace {

class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : p_(data), end_(data + size) {}
    bool Has(std::size_t n) const { return static_cast<std::size_t>(end_ - p_) >= n; }
    bool AtEnd() const { return p_ == end_; }
    unsigned Byte() { return *p_++; }
    std::uint32_t Be(int bytes)
    {
        std::uint32_t v = 0;
        while (bytes--)
            v = (v << 8) | *p_++;
        return v;
    }
    bool VarLen(std::uint32_t* out)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            if (!Has(1))
                return false;
            const unsigned b = Byte();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) {
                *out = v;
                return true;
            }
        }
        return false;
    }
    bool Skip(std::size_t n)
    {
        if (!Has(n))
            return false;
        p_ += n;
        return true;
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

bool TrackIsWellFormed(Reader track)
{
    unsigned running = 0;
    while (!track.AtEnd()) {
        std::uint32_t delta = 0;
        if (!track.VarLen(&delta) || !track.Has(1))
            return false;
        unsigned status = track.Byte();
        if (status == 0xFF) {
            std::uint32_t length = 0;
            if (!track.Has(1))
                return false;
            const unsigned type = track.Byte();
            if (!track.VarLen(&length) || !track.Skip(length))
                return false;
            if (type == 0x2F)
                return true; // end of track
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            if (!track.VarLen(&length) || !track.Skip(length))
                return false;
            continue;
        }
        int dataBytes = 0;
        if (status & 0x80) {
            if (status >= 0xF0)
                return false; // system common/real-time bytes do not belong in a file
            running = status;
        } else {
            if (!running)
                return false;
            dataBytes = -1; // the status byte was the first data byte
            status = running;
        }
        const unsigned kind = status & 0xF0;
        int needed = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        needed += dataBytes;
        for (int i = 0; i < needed; ++i)
            if (!track.Has(1) || (track.Byte() & 0x80))
                return false;
    }
    return false; // no end-of-track
}

} // namespace

bool IsPlayableMidi(const std::vector<unsigned char>& bytes)
{
    const std::size_t size = bytes.size();
    if (size < 14)
        return false;
    Reader header(bytes.data(), size);
    if (header.Be(4) != 0x4D546864 /* MThd */)
        return false;
    const std::uint32_t headerLength = header.Be(4);
    if (headerLength < 6 || headerLength > size - 8)
        return false;
    const unsigned format = header.Be(2);
    const unsigned tracks = header.Be(2);
    const unsigned division = header.Be(2);
    if (format > 1 || tracks == 0 || division == 0 || (division & 0x8000))
        return false;

    std::size_t at = 8 + headerLength;
    unsigned found = 0;
    while (found < tracks) {
        if (size - at < 8)
            return false;
        Reader chunk(bytes.data() + at, 8);
        const std::uint32_t id = chunk.Be(4);
        const std::uint32_t length = chunk.Be(4);
        at += 8;
        if (length > size - at)
            return false;
        if (id == 0x4D54726B /* MTrk */) {
            if (!TrackIsWellFormed(Reader(bytes.data() + at, length)))
                return false;
            ++found;
        }
        at += length; // unknown chunks are skipped, as the format allows
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>* bytes, std::size_t maxBytes)
{
    // O_NONBLOCK: a FIFO in the file's place must not hold up the open (and
    // with it the window's start-up); only a regular file is read.
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= maxBytes;
    std::size_t got = 0;
    if (ok) {
        bytes->resize(static_cast<std::size_t>(st.st_size));
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0; // a file that shrank while read is read as it now is
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes->resize(got);
    }
    ::close(fd);
    return ok;
}

} // namespace pelmora::midi
