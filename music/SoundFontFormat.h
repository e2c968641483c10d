#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The layout of a SoundFont 2 file, shared by the game's reader and the
// build tool that cuts the game's SoundFont from a larger one.
namespace pelmora::sf2::format {

// A SoundFont 2 file is a RIFF "sfbk" form holding the lists INFO (names),
// sdta (sample points) and pdta (nine tables of fixed-size records, each
// table ending with a terminal record).
inline constexpr std::size_t PresetHeaderSize = 38; // phdr
inline constexpr std::size_t BagSize = 4;           // pbag, ibag
inline constexpr std::size_t ModulatorSize = 10;    // pmod, imod
inline constexpr std::size_t GeneratorSize = 4;     // pgen, igen
inline constexpr std::size_t InstrumentSize = 22;   // inst
inline constexpr std::size_t SampleHeaderSize = 46; // shdr

// Where a header keeps the index of its first zone.
inline constexpr std::size_t PresetBagField = 24;
inline constexpr std::size_t InstrumentBagField = 20;

inline constexpr unsigned KeyRangeGenerator = 43;   // the keys a zone sounds on
inline constexpr unsigned InstrumentGenerator = 41; // a preset zone's instrument
inline constexpr unsigned SampleIdGenerator = 53;   // an instrument zone's sample
inline constexpr unsigned RomSample = 0x8000;
inline constexpr unsigned LinkedSampleTypes = 2 | 4 | 8; // right, left, linked
// Points after every sample: the format asks for at least 46 (zeros).
inline constexpr std::size_t SampleGuardPoints = 46;

// A cut SoundFont says in its INFO comment which keys of each preset it
// holds every zone of: "pelmora-keys 0:12=60,62;128:0=36".
inline constexpr std::string_view CoveragePrefix = "pelmora-keys ";

inline std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
        | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace pelmora::sf2::format
