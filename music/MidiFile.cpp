/*
 * Reads a MIDI file into memory, checks its structure and works out which presets and keys it can
 * sound. One walk serves both checking and collecting: WalkFile goes through the header and
 * chunks, TrackIsWellFormed decodes each track, and a sink, when given, hears of channel and
 * system exclusive events. PresetCollector is the sink that gathers programs and keys per channel;
 * its result is asked for only once the whole walk has succeeded.
 */
#include "MidiFile.h"

#include "ReadOnlyOpen.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::midi {

namespace {

// A cursor over bytes it does not own. Byte, Be and Here check nothing, so callers make sure of
// the bytes first; VarLen and Skip check for themselves.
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
    // Seven bits per byte, the high bit set while more follow: 81 48 gives 1 * 128 + 72 = 200. A
    // fourth byte that still asks for more is refused, so the value stays below 2^28.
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
    const unsigned char* Here() const { return p_; }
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

// What a walk through the tracks is told of their events.
class EventSink {
public:
    virtual void Channel(unsigned status, unsigned first, unsigned second) = 0;
    virtual void SystemExclusive(const unsigned char* data, std::size_t length) = 0;

protected:
    ~EventSink() = default;
};

// The reader covers this track's bytes alone, so no event can run into the next chunk. The sink
// may already have heard events when this returns false.
bool TrackIsWellFormed(Reader track, EventSink* sink)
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
            if (!track.VarLen(&length))
                return false;
            const unsigned char* data = track.Here();
            if (!track.Skip(length))
                return false;
            if (sink)
                sink->SystemExclusive(data, length);
            continue;
        }
        int dataBytes = 0;
        if (status & 0x80) {
            if (status >= 0xF0)
                return false; // system common/real-time bytes do not belong in a file
            running = status;
        } else {
            // Running status: after 90 3C 40, the bytes 00 3E 40 are delta 0 and another 90 event.
            // 3E was taken for the status, so one byte fewer is needed and 3E is fetched back as
            // data[0].
            if (!running)
                return false;
            dataBytes = -1; // the status byte was the first data byte
            status = running;
        }
        const unsigned kind = status & 0xF0;
        int needed = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        unsigned data[2] = {0, 0};
        int got = 0;
        if (dataBytes < 0)
            data[got++] = track.Here()[-1];
        needed += dataBytes;
        for (int i = 0; i < needed; ++i) {
            if (!track.Has(1) || (track.Here()[0] & 0x80))
                return false;
            data[got++] = track.Byte();
        }
        if (sink)
            sink->Channel(status, data[0], data[1]);
    }
    return false; // no end-of-track
}

// Walks every track of a file, telling sink (when given) of each event;
// false when the file is not one we can play (see IsPlayableMidi).
bool WalkFile(const std::vector<unsigned char>& bytes, EventSink* sink)
{
    const std::size_t size = bytes.size();
    if (size < 14)
        return false;
    Reader header(bytes.data(), size);
    if (header.Be(4) != 0x4D546864 /* MThd */)
        return false;
    const std::uint32_t headerLength = header.Be(4);
    // size is at least 14 here, so size - 8 cannot wrap. A header longer than six bytes is
    // accepted and its extra bytes passed over.
    if (headerLength < 6 || headerLength > size - 8)
        return false;
    const unsigned format = header.Be(2);
    const unsigned tracks = header.Be(2);
    const unsigned division = header.Be(2);
    // Format 2 holds independent sequences, and a division with its top bit set counts in SMPTE
    // frames; neither is accepted.
    if (format > 1 || tracks == 0 || division == 0 || (division & 0x8000))
        return false;

    std::size_t at = 8 + headerLength;
    unsigned found = 0;
    while (found < tracks) {
        // at never passes size, since each step forward is checked first, so the subtraction
        // cannot wrap. Bytes after the last counted track are not looked at.
        if (size - at < 8)
            return false;
        Reader chunk(bytes.data() + at, 8);
        const std::uint32_t id = chunk.Be(4);
        const std::uint32_t length = chunk.Be(4);
        at += 8;
        if (length > size - at)
            return false;
        if (id == 0x4D54726B /* MTrk */) {
            if (!TrackIsWellFormed(Reader(bytes.data() + at, length), sink))
                return false;
            ++found;
        }
        at += length; // unknown chunks are skipped, as the format allows
    }
    return true;
}

// Follows what each channel can select; see PresetsUsed.
class PresetCollector : public EventSink {
public:
    static constexpr unsigned DrumChannel = 9;

    void Channel(unsigned status, unsigned first, unsigned second) override
    {
        const unsigned channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x90:
            keys_[channel].set(first);
            break;
        // On a melodic channel, selecting bank 0 changes nothing here; on the drum channel any
        // bank select gives up the result.
        case 0xB0:
            // Bank select, coarse (0) or fine (32).
            if ((first == 0 || first == 32) && (second != 0 || channel == DrumChannel))
                followed_ = false;
            break;
        case 0xC0:
            programs_[channel].insert({channel == DrumChannel ? DrumBank : 0, static_cast<int>(first)});
            break;
        default:
            break;
        }
    }

    void SystemExclusive(const unsigned char* data, std::size_t length) override
    {
        // F0 7E <device> 09 01 F7: General MIDI System On.
        const bool gmOn = length == 5 && data[0] == 0x7E && data[2] == 0x09 && data[3] == 0x01 && data[4] == 0xF7;
        // Any other message might change the sounds in a way not tracked here, so no result is
        // given.
        if (!gmOn)
            followed_ = false;
    }

    std::optional<Sounds> Result() const
    {
        if (!followed_)
            return std::nullopt;
        Sounds sounds;
        for (unsigned channel = 0; channel < 16; ++channel) {
            // Tracks are walked one after another, not in time order, so the program a key sounds
            // with is unknown: each program of a channel gets all its keys. Program 0 joins them
            // because notes may come before any program change: key 60 with program 5 counts for
            // both 0 and 5.
            std::set<Preset> presets = programs_[channel];
            if (keys_[channel].any())
                presets.insert({channel == DrumChannel ? DrumBank : 0, 0});
            for (const Preset& preset : presets)
                sounds[preset] |= keys_[channel];
        }
        return sounds;
    }

private:
    std::set<Preset> programs_[16];
    Keys keys_[16];
    bool followed_ = true;
};

} // namespace

bool IsPlayableMidi(const std::vector<unsigned char>& bytes) { return WalkFile(bytes, nullptr); }

std::optional<Sounds> SoundsUsed(const std::vector<unsigned char>& bytes)
{
    PresetCollector collector;
    if (!WalkFile(bytes, &collector))
        return std::nullopt;
    return collector.Result();
}

std::optional<std::set<Preset>> PresetsUsed(const std::vector<unsigned char>& bytes)
{
    const auto sounds = SoundsUsed(bytes);
    if (!sounds)
        return std::nullopt;
    return PresetsOf(*sounds);
}

bool ReadFile(const std::string& path, std::vector<unsigned char>* bytes, std::size_t maxBytes)
{
    // Only a regular file is read.
    const int fd = OpenForReadingNow(path);
    if (fd < 0)
        return false;
    // Type and size come from the open descriptor, so they describe the very file that is read,
    // whatever the path names by then.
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
        // Drops the unfilled tail after a short read; growth past the size seen above is not read.
        bytes->resize(got);
    }
    ::close(fd);
    return ok;
}

} // namespace pelmora::midi
