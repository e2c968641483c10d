#include "SoundFontFile.h"

#include "ReadOnlyOpen.h"

#include "SoundFontFormat.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::sf2 {

namespace {

using namespace format;

// The pieces of text between separators, empty ones included.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

// A whole number from first to last, nothing else.
std::optional<int> Number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Nothing when text is not such a comment or is malformed.
std::optional<Sounds> ParseCoverage(const std::string& text)
{
    if (text.compare(0, CoveragePrefix.size(), CoveragePrefix) != 0)
        return std::nullopt;
    Sounds sounds;
    const std::string_view entries = std::string_view(text).substr(CoveragePrefix.size());
    if (entries.empty())
        return sounds;
    for (const std::string_view entry : Split(entries, ';')) {
        const auto colon = entry.find(':'), equals = entry.find('=');
        if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon)
            return std::nullopt;
        const auto bank = Number(entry.substr(0, colon));
        const auto program = Number(entry.substr(colon + 1, equals - colon - 1));
        if (!bank || !program || *bank < 0 || *program < 0)
            return std::nullopt;
        Keys& keys = sounds[{*bank, *program}];
        const std::string_view list = entry.substr(equals + 1);
        if (list.empty())
            continue;
        for (const std::string_view key : Split(list, ',')) {
            const auto k = Number(key);
            if (!k || *k < 0 || *k > 127)
                return std::nullopt;
            keys.set(static_cast<std::size_t>(*k));
        }
    }
    return sounds;
}

// Reads exactly size bytes at offset; false on a short read.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* out, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, out + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads a sub-chunk of at most limit bytes; nothing when it is larger.
std::optional<std::vector<unsigned char>> ReadChunk(int fd, std::uint64_t at, std::uint64_t size, std::uint64_t end,
                                                    std::uint64_t limit)
{
    if (size > limit || at + size > end)
        return std::nullopt;
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    if (!ReadAt(fd, at, data.data(), data.size()))
        return std::nullopt;
    return data;
}

// The tables that lead from a preset to the sample points it plays.
struct SoundTables {
    std::optional<std::vector<unsigned char>> pbag, pgen, inst, ibag, igen, shdr;
    std::uint64_t samplePoints = 0;
};

// Record i of a table of records of the given size, or null past its end.
const unsigned char* Record(const std::vector<unsigned char>& table, std::size_t size, std::size_t i)
{
    return (i + 1) * size <= table.size() ? table.data() + i * size : nullptr;
}

// Whether any zone of header i of a table of the given record size (through
// bags and generators) names, by generator oper, something for which found
// says yes.
template <typename Found>
bool AnyZoneNames(const std::vector<unsigned char>& headers, std::size_t headerSize, std::size_t bagField,
                  std::size_t i, const std::vector<unsigned char>& bags, const std::vector<unsigned char>& generators,
                  unsigned oper, Found&& found)
{
    const unsigned char* header = Record(headers, headerSize, i);
    const unsigned char* next = Record(headers, headerSize, i + 1);
    if (!header || !next)
        return false;
    for (std::size_t b = U16(header + bagField); b < U16(next + bagField); ++b) {
        const unsigned char* bag = Record(bags, BagSize, b);
        const unsigned char* nextBag = Record(bags, BagSize, b + 1);
        if (!bag || !nextBag)
            return false;
        for (std::size_t g = U16(bag); g < U16(nextBag); ++g) {
            const unsigned char* generator = Record(generators, GeneratorSize, g);
            if (!generator)
                return false;
            if (U16(generator) == oper && found(U16(generator + 2)))
                return true;
        }
    }
    return false;
}

// Whether some preset reaches, through an instrument, a sample with points
// inside the file's sample data: a SoundFont with its tables but no sound
// plays silence, and is no SoundFont to play from.
bool ReachesASample(const std::vector<unsigned char>& phdr, const SoundTables& t)
{
    if (!t.pbag || !t.pgen || !t.inst || !t.ibag || !t.igen || !t.shdr || t.samplePoints == 0)
        return false;
    const auto sampleHasPoints = [&](std::size_t s) {
        const unsigned char* header = Record(*t.shdr, SampleHeaderSize, s);
        return header && s + 1 < t.shdr->size() / SampleHeaderSize && U32(header + 20) < U32(header + 24)
            && U32(header + 24) <= t.samplePoints;
    };
    const auto instrumentSounds = [&](std::size_t i) {
        return AnyZoneNames(*t.inst, InstrumentSize, InstrumentBagField, i, *t.ibag, *t.igen, SampleIdGenerator,
                            sampleHasPoints);
    };
    for (std::size_t p = 0; p + 1 < phdr.size() / PresetHeaderSize; ++p)
        if (AnyZoneNames(phdr, PresetHeaderSize, PresetBagField, p, *t.pbag, *t.pgen, InstrumentGenerator,
                         instrumentSounds))
            return true;
    return false;
}

// The presets of an open file (its pdta list's phdr table), with the keys
// its INFO comment says it holds, or every key when it says nothing.
// Nothing when no preset reaches a sample that holds sound.
std::optional<Sounds> ReadSoundTables(int fd, std::uint64_t fileSize)
{
    unsigned char header[12];
    if (!ReadAt(fd, 0, header, 12) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "sfbk", 4) != 0)
        return std::nullopt;
    const std::uint64_t end = std::min<std::uint64_t>(fileSize, 8 + static_cast<std::uint64_t>(U32(header + 4)));
    std::optional<std::vector<unsigned char>> presetTable, comment;
    SoundTables tables;
    for (std::uint64_t at = 12; at + 12 <= end;) {
        unsigned char list[12];
        if (!ReadAt(fd, at, list, 12))
            return std::nullopt;
        const std::uint64_t size = U32(list + 4);
        const bool info = std::memcmp(list + 8, "INFO", 4) == 0, pdta = std::memcmp(list + 8, "pdta", 4) == 0;
        const bool sdta = std::memcmp(list + 8, "sdta", 4) == 0;
        if (std::memcmp(list, "LIST", 4) == 0 && (info || pdta || sdta)) {
            const std::uint64_t listEnd = std::min(end, at + 8 + size);
            for (std::uint64_t child = at + 12; child + 8 <= listEnd;) {
                unsigned char head[8];
                if (!ReadAt(fd, child, head, 8))
                    return std::nullopt;
                const std::uint64_t childSize = U32(head + 4);
                if (pdta && std::memcmp(head, "phdr", 4) == 0)
                    presetTable = ReadChunk(fd, child + 8, childSize, listEnd, 4u << 20);
                const std::pair<const char*, std::optional<std::vector<unsigned char>>*> others[] = {
                    {"pbag", &tables.pbag}, {"pgen", &tables.pgen}, {"inst", &tables.inst},
                    {"ibag", &tables.ibag}, {"igen", &tables.igen}, {"shdr", &tables.shdr},
                };
                for (const auto& [id, table] : others)
                    if (pdta && std::memcmp(head, id, 4) == 0)
                        *table = ReadChunk(fd, child + 8, childSize, listEnd, 16u << 20);
                // Sample points are two bytes each; only their count is read.
                if (sdta && std::memcmp(head, "smpl", 4) == 0 && child + 8 + childSize <= listEnd)
                    tables.samplePoints = childSize / 2;
                if (info && std::memcmp(head, "ICMT", 4) == 0)
                    comment = ReadChunk(fd, child + 8, childSize, listEnd, 64u << 10);
                child += 8 + childSize + (childSize & 1);
            }
        }
        at += 8 + size + (size & 1);
    }
    if (!presetTable || presetTable->empty() || presetTable->size() % PresetHeaderSize != 0
        || !ReachesASample(*presetTable, tables))
        return std::nullopt;
    std::optional<Sounds> coverage;
    if (comment)
        coverage = ParseCoverage(std::string(reinterpret_cast<const char*>(comment->data()),
                                             strnlen(reinterpret_cast<const char*>(comment->data()), comment->size())));
    Sounds sounds;
    const std::vector<unsigned char>& table = *presetTable;
    for (std::size_t i = 0; i + PresetHeaderSize < table.size(); i += PresetHeaderSize) {
        const Preset preset{U16(&table[i + 22]), U16(&table[i + 20])};
        sounds[preset] = !coverage ? Keys().set() : coverage->count(preset) ? coverage->at(preset) : Keys();
    }
    return sounds;
}

} // namespace

std::optional<Sounds> ReadSounds(const std::string& path)
{
    const int fd = OpenForReadingNow(path);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<Sounds> sounds;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        sounds = ReadSoundTables(fd, static_cast<std::uint64_t>(st.st_size));
    ::close(fd);
    return sounds;
}

std::optional<std::set<Preset>> ReadPresets(const std::string& path)
{
    const auto sounds = ReadSounds(path);
    if (!sounds)
        return std::nullopt;
    return PresetsOf(*sounds);
}

bool Covers(const Sounds& offered, const Sounds& wanted)
{
    for (const auto& [preset, keys] : wanted) {
        const auto found = offered.find(preset);
        if (found == offered.end() || (keys & ~found->second).any())
            return false;
    }
    return true;
}

} // namespace pelmora::sf2
