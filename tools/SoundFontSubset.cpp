/*
 * Cuts a SoundFont 2 file down to chosen presets and keys. Parse finds the chunks and record
 * tables inside the caller's bytes without copying them; Builder then works in two passes. The
 * first follows indices from presets to instruments to samples, checking them and collecting what
 * is used; the second copies those records and renumbers the indices between them. Both passes
 * pick zones by the same test, so the copy can rely on what the first pass checked. The new INFO
 * comment records which keys the result covers.
 */
#include "SoundFontSubset.h"

#include "SoundFontFormat.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <set>

namespace pelmora::sf2 {

namespace {

using namespace format;

// Little-endian, as RIFF stores its numbers; only the low 16 bits of v are written.
void Put16(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A view into the input bytes, which it does not own: they must stay alive and unmoved while it is
// in use.
struct Chunk {
    std::string id;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The chunks one after another in [data, data + size).
bool Chunks(const unsigned char* data, std::size_t size, std::vector<Chunk>* out)
{
    std::size_t at = 0;
    while (at < size) {
        if (size - at < 8)
            return false;
        Chunk chunk{std::string(reinterpret_cast<const char*>(data + at), 4), data + at + 8, U32(data + at + 4)};
        at += 8;
        // Comparing with what is left, rather than adding the size to the position, keeps a huge
        // size field from overflowing the sum.
        if (chunk.size > size - at)
            return false;
        out->push_back(chunk);
        // Chunks start at even offsets, so one of 5 bytes takes 8 + 5 + 1 = 14. If the pad byte
        // after the last chunk is absent, the position ends one past size and the loop still stops
        // normally.
        at += chunk.size + (chunk.size & 1);
    }
    return true;
}

// One pdta table: records of a fixed size, the last of them the terminal.
struct Table {
    const unsigned char* data = nullptr;
    std::size_t count = 0; // terminal included
    std::size_t size = 0;

    const unsigned char* At(std::size_t i) const { return data + i * size; }
    // Needs at least one record; Parse ensures it by refusing empty tables.
    const unsigned char* Terminal() const { return At(count - 1); }
};

struct Parsed {
    Chunk info;
    Chunk smpl;
    Chunk sm24; // optional: the low bytes of 24-bit samples
    Table phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
};

// Fills out with views into bytes, so bytes must outlive it. On failure error is written without a
// null check, and out may be partly filled.
bool Parse(const std::vector<unsigned char>& bytes, Parsed* out, std::string* error)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "sfbk", 4) != 0) {
        *error = "not a SoundFont 2 file";
        return false;
    }
    // The smaller of the two sizes: bytes after the RIFF form are ignored, and a form that claims
    // more than the file holds is cut to the file.
    const std::size_t formSize = std::min<std::size_t>(U32(bytes.data() + 4), bytes.size() - 8);
    std::vector<Chunk> lists;
    if (!Chunks(bytes.data() + 12, formSize - 4, &lists)) {
        *error = "a chunk runs past the end of the file";
        return false;
    }
    // Chunks are looked up by id afterwards, so their order in the file does not matter; if an id
    // occurs twice, the later one wins.
    std::map<std::string, Chunk> found;
    for (const Chunk& list : lists) {
        if (list.id != "LIST" || list.size < 4)
            continue;
        const std::string type(reinterpret_cast<const char*>(list.data), 4);
        if (type == "INFO")
            out->info = list;
        std::vector<Chunk> children;
        if (!Chunks(list.data + 4, list.size - 4, &children)) {
            *error = "a chunk runs past the end of its list";
            return false;
        }
        if (type == "sdta" || type == "pdta")
            for (const Chunk& child : children)
                found[child.id] = child;
    }
    if (!out->info.data || !found.count("smpl")) {
        *error = "no INFO list or no samples";
        return false;
    }
    out->smpl = found["smpl"];
    if (found.count("sm24"))
        out->sm24 = found["sm24"];
    const std::pair<const char*, std::pair<Table*, std::size_t>> tables[] = {
        {"phdr", {&out->phdr, PresetHeaderSize}}, {"pbag", {&out->pbag, BagSize}},
        {"pmod", {&out->pmod, ModulatorSize}},    {"pgen", {&out->pgen, GeneratorSize}},
        {"inst", {&out->inst, InstrumentSize}},   {"ibag", {&out->ibag, BagSize}},
        {"imod", {&out->imod, ModulatorSize}},    {"igen", {&out->igen, GeneratorSize}},
        {"shdr", {&out->shdr, SampleHeaderSize}},
    };
    // A size that is not a whole number of records is refused, as the record count below would
    // otherwise be rounded down.
    for (const auto& [id, table] : tables) {
        const auto it = found.find(id);
        if (it == found.end() || it->second.size == 0 || it->second.size % table.second != 0) {
            *error = std::string("missing or malformed ") + id + " table";
            return false;
        }
        *table.first = Table{it->second.data, it->second.size / table.second, table.second};
    }
    return true;
}

// A zone list: zones [first, last) of a bag table, as an index field of a
// header table says; each zone's generators and modulators likewise.
bool Range(const Table& headers, std::size_t i, std::size_t field, const Table& items, std::size_t* first,
           std::size_t* last)
{
    *first = U16(headers.At(i) + field);
    *last = U16(headers.At(i + 1) + field);
    // An end equal to the terminal's index is valid, since the end is exclusive. The end is read
    // from the next header, so i must not be the terminal itself; a list with first equal to last
    // is empty.
    return *first <= *last && *last < items.count;
}

// Writes the prefix, then presets separated by ";" as bank:program=keys. Bank 0, program 12 with
// keys 60 and 64 becomes "0:12=60,64".
std::string WriteCoverage(const Sounds& sounds)
{
    std::string text(CoveragePrefix);
    bool firstPreset = true;
    for (const auto& [preset, keys] : sounds) {
        text += (firstPreset ? "" : ";") + std::to_string(preset.bank) + ":" + std::to_string(preset.program) + "=";
        firstPreset = false;
        bool firstKey = true;
        for (int key = 0; key < 128; ++key)
            if (keys.test(key)) {
                text += (firstKey ? "" : ",") + std::to_string(key);
                firstKey = false;
            }
    }
    return text;
}

// Holds a reference to the parsed tables, so they and the bytes under them must outlive the
// builder.
class Builder {
public:
    explicit Builder(const Parsed& in) : in_(in) {}

    std::optional<std::vector<unsigned char>> Build(const Sounds& keep, std::string* error)
    {
        std::vector<std::size_t> presets;
        std::set<Preset> found;
        std::map<std::size_t, Keys> presetKeys;
        // The bound leaves out the terminal record, which is no preset.
        for (std::size_t i = 0; i + 1 < in_.phdr.count; ++i) {
            const Preset preset{U16(in_.phdr.At(i) + 22), U16(in_.phdr.At(i) + 20)};
            // If the file has two presets with the same bank and program, the first is kept and
            // the later one ignored.
            if (keep.count(preset) && found.insert(preset).second) {
                presets.push_back(i);
                presetKeys[i] = keep.at(preset);
            }
        }
        // One missing preset fails the whole call, rather than giving a file that silently lacks a
        // sound.
        for (const auto& entry : keep)
            if (!found.count(entry.first)) {
                *error = "no preset " + std::to_string(entry.first.bank) + ":" + std::to_string(entry.first.program);
                return std::nullopt;
            }

        // What the kept presets use, in the file's order: every instrument
        // they name, with the keys played through it, and within each
        // instrument the zones that sound on one of those keys.
        std::map<std::size_t, Keys> instruments;
        std::set<std::size_t> samples;
        for (std::size_t p : presets) {
            std::set<std::size_t> named;
            // The null keys mean that preset zones are never dropped by key; the thinning happens
            // in the instruments. The limit excludes the terminal instrument, so no generator may
            // point at it.
            if (!Uses(in_.phdr, p, PresetBagField, in_.pbag, in_.pgen, in_.pmod, InstrumentGenerator,
                      in_.inst.count - 1, nullptr, &named))
                return Fail(error, "a preset zone is malformed");
            // Presets can share an instrument, which then needs the keys of them all: if one plays
            // 60 and another 64, it keeps the zones for both.
            for (std::size_t i : named)
                instruments[i] |= presetKeys[p];
        }
        for (const auto& [i, keys] : instruments)
            if (!Uses(in_.inst, i, InstrumentBagField, in_.ibag, in_.igen, in_.imod, SampleIdGenerator,
                      in_.shdr.count - 1, &keys, &samples))
                return Fail(error, "an instrument zone is malformed");
        // Adds the samples that kept ones link to, such as the other half of a stereo pair, and
        // then the links of those. Each round looks only at newly added samples, so two samples
        // that name each other end the loop after one extra round at most.
        for (std::set<std::size_t> added = samples; !added.empty();) {
            std::set<std::size_t> next;
            for (std::size_t s : added) {
                const unsigned type = U16(in_.shdr.At(s) + 44);
                if (type & RomSample)
                    return Fail(error, "a sample lives in ROM");
                const std::size_t link = U16(in_.shdr.At(s) + 42);
                // A link to the terminal or beyond the table is not followed; CopySamples later
                // sets it to 0.
                if ((type & LinkedSampleTypes) && link + 1 < in_.shdr.count && samples.insert(link).second)
                    next.insert(link);
            }
            added = std::move(next);
        }

        // The containers iterate in ascending order, so a new index is the position among the kept
        // ones: instruments 3, 7 and 12 become 0, 1 and 2. The copies below go in that same order,
        // which is what makes these numbers right.
        std::map<std::size_t, std::size_t> instrumentIndex, sampleIndex;
        for (const auto& entry : instruments)
            instrumentIndex.emplace(entry.first, instrumentIndex.size());
        for (std::size_t s : samples)
            sampleIndex.emplace(s, sampleIndex.size());

        std::vector<unsigned char> smpl, sm24, shdr;
        if (!CopySamples(sampleIndex, &smpl, &sm24, &shdr))
            return Fail(error, "a sample lies outside the sample data");

        Zones preset, instrument;
        for (std::size_t p : presets)
            CopyHeader(in_.phdr, p, PresetBagField, in_.pbag, in_.pgen, in_.pmod, InstrumentGenerator, nullptr,
                       instrumentIndex, &preset);
        // Must follow the last header of its level: a header's zones end where the next record's
        // begin, and for the last header that record is the terminal.
        CopyTerminals(in_.phdr, PresetBagField, in_.pgen, in_.pmod, &preset);
        for (const auto& [i, keys] : instruments)
            CopyHeader(in_.inst, i, InstrumentBagField, in_.ibag, in_.igen, in_.imod, SampleIdGenerator, &keys,
                       sampleIndex, &instrument);
        CopyTerminals(in_.inst, InstrumentBagField, in_.igen, in_.imod, &instrument);

        std::vector<unsigned char> sdta = {'s', 'd', 't', 'a'};
        PutChunk(&sdta, "smpl", smpl);
        // Written only if the source had it, so a 16-bit font stays one.
        if (in_.sm24.data)
            PutChunk(&sdta, "sm24", sm24);
        std::vector<unsigned char> pdta = {'p', 'd', 't', 'a'};
        PutChunk(&pdta, "phdr", preset.headers);
        PutChunk(&pdta, "pbag", preset.bags);
        PutChunk(&pdta, "pmod", preset.modulators);
        PutChunk(&pdta, "pgen", preset.generators);
        PutChunk(&pdta, "inst", instrument.headers);
        PutChunk(&pdta, "ibag", instrument.bags);
        PutChunk(&pdta, "imod", instrument.modulators);
        PutChunk(&pdta, "igen", instrument.generators);
        PutChunk(&pdta, "shdr", shdr);

        // A chunk's size precedes its data, so the file is built from the inside out: each list is
        // complete before it is wrapped.
        std::vector<unsigned char> form = {'s', 'f', 'b', 'k'};
        PutChunk(&form, "LIST", Info(keep));
        PutChunk(&form, "LIST", sdta);
        PutChunk(&form, "LIST", pdta);
        std::vector<unsigned char> file;
        PutChunk(&file, "RIFF", form);
        return file;
    }

private:
    // The output tables of one level, preset or instrument, as raw records. Their current sizes
    // give the index of the next record, so records must be appended in final order.
    struct Zones {
        std::vector<unsigned char> headers, bags, generators, modulators;
    };

    static std::optional<std::vector<unsigned char>> Fail(std::string* error, const char* why)
    {
        *error = why;
        return std::nullopt;
    }

    // The size field leaves out the pad byte, as Chunks expects when reading. The id must have at
    // least four characters.
    static void PutChunk(std::vector<unsigned char>* out, const char* id, const std::vector<unsigned char>& data)
    {
        out->insert(out->end(), id, id + 4);
        unsigned char size[4];
        Put32(size, static_cast<std::uint32_t>(data.size()));
        out->insert(out->end(), size, size + 4);
        out->insert(out->end(), data.begin(), data.end());
        if (data.size() & 1)
            out->push_back(0);
    }

    // Whether zone b sounds on one of keys (null: on any key): a zone
    // without a key range sounds on all of them.
    static bool ZoneKept(const Table& bags, std::size_t b, const Table& generators, const Keys* keys)
    {
        if (!keys)
            return true;
        // The first key range found decides; later generators of the zone are not looked at.
        for (std::size_t g = U16(bags.At(b)); g < U16(bags.At(b + 1)); ++g)
            if (U16(generators.At(g)) == KeyRangeGenerator) {
                // The cap keeps the loop within the 128 key numbers. A range whose low end is
                // above its high end matches nothing, so its zone is dropped.
                const unsigned low = generators.At(g)[2], high = std::min(127u, unsigned(generators.At(g)[3]));
                for (unsigned key = low; key <= high; ++key)
                    if (keys->test(key))
                        return true;
                return false;
            }
        return true;
    }

    // Collects what the kept zones of header i point to through generator
    // oper. Also checks that every zone's generators and modulators lie
    // within their tables, for the copy below.
    static bool Uses(const Table& headers, std::size_t i, std::size_t bagField, const Table& bags,
                     const Table& generators, const Table& modulators, unsigned oper, std::size_t limit,
                     const Keys* keys, std::set<std::size_t>* used)
    {
        std::size_t first, last;
        if (!Range(headers, i, bagField, bags, &first, &last))
            return false;
        for (std::size_t b = first; b < last; ++b) {
            std::size_t g0, g1, m0, m1;
            // Comes before ZoneKept, which reads the generator table through these very indices.
            if (!Range(bags, b, 0, generators, &g0, &g1) || !Range(bags, b, 2, modulators, &m0, &m1))
                return false;
            if (!ZoneKept(bags, b, generators, keys))
                continue;
            for (std::size_t g = g0; g < g1; ++g)
                if (U16(generators.At(g)) == oper) {
                    const std::size_t target = U16(generators.At(g) + 2);
                    // The limit is the index of the terminal, which is not a valid target.
                    if (target >= limit)
                        return false;
                    used->insert(target);
                }
        }
        return true;
    }

    static void Append(std::vector<unsigned char>* out, const unsigned char* record, std::size_t size)
    {
        out->insert(out->end(), record, record + size);
    }

    // Copies header i with its kept zones, renumbering the zones' indices
    // and the generator that points into the next level down.
    static void CopyHeader(const Table& headers, std::size_t i, std::size_t bagField, const Table& bags,
                           const Table& generators, const Table& modulators, unsigned oper, const Keys* keys,
                           const std::map<std::size_t, std::size_t>& renumber, Zones* out)
    {
        // An offset, not a pointer, because appending may move the vector's storage.
        const std::size_t start = out->headers.size();
        Append(&out->headers, headers.At(i), headers.size);
        // The first zone of this header is the next one to be written: with 5 zones copied so far
        // the field becomes 5. The old value counted zones that may have been dropped.
        Put16(out->headers.data() + start + bagField, static_cast<std::uint32_t>(out->bags.size() / BagSize));
        for (std::size_t b = U16(headers.At(i) + bagField); b < U16(headers.At(i + 1) + bagField); ++b) {
            if (!ZoneKept(bags, b, generators, keys))
                continue;
            unsigned char bag[BagSize];
            Put16(bag, static_cast<std::uint32_t>(out->generators.size() / GeneratorSize));
            Put16(bag + 2, static_cast<std::uint32_t>(out->modulators.size() / ModulatorSize));
            Append(&out->bags, bag, BagSize);
            for (std::size_t g = U16(bags.At(b)); g < U16(bags.At(b + 1)); ++g) {
                unsigned char generator[GeneratorSize];
                std::memcpy(generator, generators.At(g), GeneratorSize);
                // The lookup throws for an index that is not in the map. Uses has collected the
                // targets of these same zones with the same keys, so each one is there.
                if (U16(generator) == oper)
                    Put16(generator + 2, static_cast<std::uint32_t>(renumber.at(U16(generator + 2))));
                Append(&out->generators, generator, GeneratorSize);
            }
            for (std::size_t m = U16(bags.At(b) + 2); m < U16(bags.At(b + 1) + 2); ++m)
                Append(&out->modulators, modulators.At(m), ModulatorSize);
        }
    }

    // Closes the tables of a level. The terminal header and zone get the final counts as their
    // indices, which mark the end of the last real entries; the other terminals are copied
    // unchanged.
    static void CopyTerminals(const Table& headers, std::size_t bagField, const Table& generators,
                              const Table& modulators, Zones* out)
    {
        const std::size_t start = out->headers.size();
        Append(&out->headers, headers.Terminal(), headers.size);
        Put16(out->headers.data() + start + bagField, static_cast<std::uint32_t>(out->bags.size() / BagSize));
        unsigned char bag[BagSize];
        Put16(bag, static_cast<std::uint32_t>(out->generators.size() / GeneratorSize));
        Put16(bag + 2, static_cast<std::uint32_t>(out->modulators.size() / ModulatorSize));
        Append(&out->bags, bag, BagSize);
        Append(&out->generators, generators.Terminal(), GeneratorSize);
        Append(&out->modulators, modulators.Terminal(), ModulatorSize);
    }

    // Each kept sample's points and the guard points after it; its header
    // moved to where its points now start, loops at the same offsets.
    bool CopySamples(const std::map<std::size_t, std::size_t>& keep, std::vector<unsigned char>* smpl,
                     std::vector<unsigned char>* sm24, std::vector<unsigned char>* shdr) const
    {
        // A point is two bytes in smpl and one in sm24, hence the different limits in the check
        // below.
        const std::size_t points = in_.smpl.size / 2;
        for (const auto& kept : keep) {
            const std::size_t s = kept.first;
            unsigned char header[SampleHeaderSize];
            std::memcpy(header, in_.shdr.At(s), SampleHeaderSize);
            const std::uint32_t start = U32(header + 20), end = U32(header + 24);
            if (start > end || end > points || (in_.sm24.data && end > in_.sm24.size))
                return false;
            // Where this sample will start in the new data. With 200 points written, a sample at
            // 1000 to 1500 whose loop starts at 1100 moves to 200 to 700, with the loop at 300.
            const auto at = static_cast<std::int64_t>(smpl->size() / 2);
            for (int field : {20, 24, 28, 32}) {
                // Signed 64-bit, so that a loop point lying before the sample's start shows up as
                // a negative number or stays exact, instead of wrapping around.
                const std::int64_t moved = at + static_cast<std::int64_t>(U32(header + field)) - start;
                if (moved < 0 || moved > UINT32_MAX)
                    return false;
                Put32(header + field, static_cast<std::uint32_t>(moved));
            }
            const unsigned type = U16(header + 44);
            if (type & LinkedSampleTypes) {
                const auto link = keep.find(U16(header + 42));
                // Links use the new numbering too; one whose target was not kept becomes 0.
                Put16(header + 42, link == keep.end() ? 0 : static_cast<std::uint32_t>(link->second));
            }
            Append(shdr, header, SampleHeaderSize);
            // The synth reads a little past a sample's end: what follows it
            // is copied too, as it was, so that it plays exactly the same.
            const std::size_t copied = std::min<std::size_t>(end + SampleGuardPoints, points) - start;
            smpl->insert(smpl->end(), in_.smpl.data + 2 * start, in_.smpl.data + 2 * (start + copied));
            // Zeros stand in where the source ends before the guard points do, so each sample
            // takes end - start + SampleGuardPoints points whatever follows it.
            smpl->insert(smpl->end(), 2 * (end + SampleGuardPoints - start - copied), 0);
            if (in_.sm24.data) {
                // The low bytes get exactly as many points as smpl, since one header offset
                // addresses both. The earlier check that end lies within sm24 keeps this count
                // from going negative.
                const std::size_t low = std::min<std::size_t>(end + SampleGuardPoints, in_.sm24.size) - start;
                sm24->insert(sm24->end(), in_.sm24.data + start, in_.sm24.data + start + low);
                sm24->insert(sm24->end(), end + SampleGuardPoints - start - low, 0);
            }
        }
        Append(shdr, in_.shdr.Terminal(), SampleHeaderSize);
        return true;
    }

    // The INFO list as it was, its name marked as a part of the whole, and
    // its comment saying which keys of each preset it holds (see ReadSounds).
    std::vector<unsigned char> Info(const Sounds& keep) const
    {
        std::vector<unsigned char> info = {'I', 'N', 'F', 'O'};
        std::vector<Chunk> children;
        // The result can be ignored: Parse has already walked this list and failed if it was
        // malformed.
        Chunks(in_.info.data + 4, in_.info.size - 4, &children);
        for (const Chunk& child : children) {
            std::vector<unsigned char> data(child.data, child.data + child.size);
            if (child.id == "INAM") {
                // Stops at the first zero byte but never reads past the chunk, as the name may
                // fill it without a terminator.
                std::string name(reinterpret_cast<const char*>(child.data), strnlen(reinterpret_cast<const char*>(child.data), child.size));
                name += " (part)";
                data.assign(name.begin(), name.end());
                data.push_back(0);
                // The padding is part of the text here, so the stored size itself is even: "Kit"
                // becomes "Kit (part)", 10 characters, then 11 with the zero and 12 with the pad.
                if (data.size() & 1)
                    data.push_back(0);
            }
            // The old comment is dropped, leaving the coverage text below as the one ICMT chunk.
            if (child.id != "ICMT")
                PutChunk(&info, child.id.c_str(), data);
        }
        const std::string comment = WriteCoverage(keep);
        std::vector<unsigned char> text(comment.begin(), comment.end());
        text.push_back(0);
        if (text.size() & 1)
            text.push_back(0);
        PutChunk(&info, "ICMT", text);
        return info;
    }

    const Parsed& in_;
};

} // namespace

// Returns a new file that shares nothing with soundFont, or nullopt with the reason in error,
// which must not be null. The parsed views live just for this call.
std::optional<std::vector<unsigned char>> Subset(const std::vector<unsigned char>& soundFont,
                                                 const Sounds& keep, std::string* error)
{
    Parsed parsed;
    if (!Parse(soundFont, &parsed, error))
        return std::nullopt;
    return Builder(parsed).Build(keep, error);
}

} // namespace pelmora::sf2
