/*
 * Builds a format 0 MIDI file in memory as one stream of events that grows tick by tick until the
 * byte budget is nearly used up. Notes started at a tick wait in a multimap under the tick of
 * their end; once the loop stops, those left over are closed before the track gets its headers.
 */
#include "DenseMidi.h"

#include "MidiBytes.h"

#include <cstdint>
#include <map>
#include <random>
#include <utility>

namespace pelmora::score {

std::vector<unsigned char> DenseMidi(std::size_t maxBytes)
{
    constexpr int Division = 96; // ticks per quarter note at 120 bpm: 192 a second
    constexpr std::uint32_t Held = 24;
    // The header, the track header, its end, and the notes still held at the end.
    constexpr std::size_t Overhead = 14 + 8 + 4 + Held * 16 * 4;
    // The fixed seed makes runs with the same standard library and maxBytes give the same file.
    std::mt19937 random(1);
    std::uniform_int_distribution<int> pitch(36, 96);

    std::vector<unsigned char> events;
    std::multimap<std::uint32_t, std::pair<int, int>> offs; // tick -> (channel, key)
    std::uint32_t tick = 0, last = 0;
    auto event = [&](std::uint32_t at, unsigned char status, int key, int velocity) {
        PutVarLen(events, at - last);
        last = at;
        events.insert(events.end(), {status, static_cast<unsigned char>(key), static_cast<unsigned char>(velocity)});
    };
    // A tick adds at most 16 note-ons and 16 note-offs of four bytes, 128 in all: no delta here
    // exceeds 1, so each takes one byte. With maxBytes at 1690 or less the loop never runs.
    while (events.size() + Overhead + 16 * 8 < maxBytes) {
        for (int channel = 0; channel < 16; ++channel) {
            const int key = pitch(random);
            event(tick, static_cast<unsigned char>(0x90 | channel), key, 100);
            offs.emplace(tick + Held, std::make_pair(channel, key));
        }
        for (auto [begin, end] = offs.equal_range(tick); begin != end; ++begin)
            event(tick, static_cast<unsigned char>(0x80 | begin->second.first), begin->second.second, 0);
        offs.erase(tick);
        ++tick;
    }
    for (const auto& [at, note] : offs)
        event(at, static_cast<unsigned char>(0x80 | note.first), note.second, 0);
    PutVarLen(events, 0);
    events.insert(events.end(), {0xFF, 0x2F, 0x00});

    std::vector<unsigned char> file{'M', 'T', 'h', 'd'};
    PutBe(file, 6, 4);
    PutBe(file, 0, 2); // format 0
    PutBe(file, 1, 2);
    PutBe(file, Division, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutBe(file, static_cast<std::uint32_t>(events.size()), 4);
    file.insert(file.end(), events.begin(), events.end());
    return file;
}

} // namespace pelmora::score
