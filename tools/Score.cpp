/*
 * Turns score text into MIDI bytes in two stages. Parse reads the text line by line into patterns
 * and tracks, where a play statement copies a pattern's notes to the end of a track's timeline;
 * CompileToMidi then turns those notes into timed events and has Chunk sort and encode them for
 * each track. Helpers report bad input by throwing, and Parse alone catches, handing back a piece
 * without tracks as the sign of failure. Since lines take effect as they are read, tracks and
 * patterns must be defined before a play statement names them.
 */
#include "Score.h"

#include "MidiBytes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

namespace pelmora::score {

namespace {

constexpr int Division = 480;          // ticks per quarter note
constexpr int TicksPerBar = 4 * Division;

// Times are in ticks. Inside a pattern, tick counts from the pattern's start; in a track it counts
// from the start of the piece.
struct Note {
    int tick;
    int length;
    std::vector<int> pitches; // empty: rest
};

struct Track {
    std::string name;
    int channel = 0, program = 0, volume = 100, velocity = 100, pan = 64;
    std::vector<Note> notes;
    // Where the next played pattern begins. It includes rests, so it can lie well after the last
    // sounding note.
    int end = 0;
};

struct Piece {
    int tempo = 120;
    std::map<std::string, std::vector<Note>> patterns; // ticks relative to pattern start
    std::map<std::string, int> patternLength;
    std::vector<Track> tracks;
};

// Carries the message only; Parse adds the line number when it catches it.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns -1 for a name that is not a drum, which Pitch takes as a cue to read it as a note name.
int DrumPitch(const std::string& name)
{
    static const std::map<std::string, int> drums{{"kick", 36}, {"snare", 38}, {"clap", 39}, {"hat", 42},
                                                  {"ohat", 46}, {"crash", 49}, {"ride", 51}};
    const auto it = drums.find(name);
    return it == drums.end() ? -1 : it->second;
}

// Drum names go first, because some of them start with a letter from a to g and would otherwise be
// read as notes. For "c5" the step is 0 and the result (5 + 1) * 12 + 0 = 72; for "bb4" it is 60 +
// 11 - 1 = 70.
int Pitch(const std::string& token)
{
    if (const int drum = DrumPitch(token); drum >= 0)
        return drum;
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    if (token.empty() || token[0] < 'a' || token[0] > 'g')
        throw ParseError("not a pitch: " + token);
    int pitch = steps[token[0] - 'a'];
    std::size_t i = 1;
    if (i < token.size() && token[i] == '#')
        ++pitch, ++i;
    else if (i < token.size() && token[i] == 'b')
        --pitch, ++i;
    if (i >= token.size() || !std::isdigit(static_cast<unsigned char>(token[i])))
        throw ParseError("pitch without octave: " + token);
    const int octave = std::stoi(token.substr(i));
    const int midi = (octave + 1) * 12 + pitch;
    if (midi < 0 || midi > 127)
        throw ParseError("pitch out of range: " + token);
    return midi;
}

// A dot adds half the length again: "8." is 240 * 3 / 2 = 360 ticks. The shortest base, 120, is
// even, so the division is exact for each entry.
int Length(const std::string& text)
{
    std::string t = text;
    bool dotted = !t.empty() && t.back() == '.';
    if (dotted)
        t.pop_back();
    static const std::map<std::string, int> lengths{{"1", 4 * Division}, {"2", 2 * Division}, {"4", Division},
                                                    {"8", Division / 2}, {"16", Division / 4}};
    const auto it = lengths.find(t);
    if (it == lengths.end())
        throw ParseError("not a length: " + text);
    return dotted ? it->second * 3 / 2 : it->second;
}

// Appends notes from tokens to a pattern, checking bar lines.
void AddNotes(const std::string& text, std::vector<Note>& notes, int& length)
{
    // Spaces around "[" and "|" let a score write them tight against a note. "]" stays attached,
    // because the chord branch below expects "]/" and the length in one token.
    std::string spaced;
    for (char c : text) {
        if (c == '[' || c == '|')
            spaced += std::string(" ") + c + " ";
        else
            spaced += c;
    }
    std::istringstream in(spaced);
    std::string token;
    std::vector<int> chord;
    bool inChord = false;
    // Bars are counted from where this statement starts, even when it continues a pattern. A bar
    // closed by "|" must therefore begin in the same statement, and a leading or doubled bar line
    // fails with a length of 0.
    int barStart = length;
    while (in >> token) {
        if (token == "|") {
            if (length - barStart != TicksPerBar)
                throw ParseError("a bar does not hold four quarters");
            barStart = length;
            continue;
        }
        if (token == "[") {
            inChord = true;
            chord.clear();
            continue;
        }
        if (inChord) {
            // "g4]/2" closes the chord and gives its length.
            const auto close = token.find(']');
            if (close == std::string::npos) {
                chord.push_back(Pitch(token));
                continue;
            }
            // The last pitch may touch the bracket, as in "g4]/2", or stand apart, which leaves
            // "]/2" with nothing to read before it.
            if (close > 0)
                chord.push_back(Pitch(token.substr(0, close)));
            if (token.compare(close, 2, "]/") != 0)
                throw ParseError("chord without a length");
            inChord = false;
            const int len = Length(token.substr(close + 2));
            // The chord is one note with several pitches, so time moves on once for all of them.
            notes.push_back({length, len, chord});
            length += len;
            continue;
        }
        const auto slash = token.find('/');
        if (slash == std::string::npos)
            throw ParseError("note without a length: " + token);
        const std::string name = token.substr(0, slash);
        const int len = Length(token.substr(slash + 1));
        // A rest is stored without pitches. It makes no events later, but its length still pushes
        // the following notes back.
        notes.push_back({length, len, name == "r" ? std::vector<int>{} : std::vector<int>{Pitch(name)}});
        length += len;
    }
    if (inChord)
        throw ParseError("chord not closed");
}

// On success error is left untouched. On failure it gets the line being read, or the last line for
// the checks that follow the loop; error may be null.
Piece Parse(const std::string& text, Error* error)
{
    Piece piece;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    try {
        while (std::getline(lines, line)) {
            ++number;
            if (const auto hash = line.find('#'); hash != std::string::npos)
                line.erase(hash);
            std::istringstream words(line);
            std::string keyword;
            if (!(words >> keyword))
                continue;
            if (keyword == "tempo") {
                if (!(words >> piece.tempo) || piece.tempo < 20 || piece.tempo > 400)
                    throw ParseError("tempo must be 20..400");
            } else if (keyword == "pattern") {
                std::string name, op;
                words >> name >> op;
                if (name.empty() || (op != "=" && op != "+="))
                    throw ParseError("pattern NAME = notes");
                if (op == "=" && piece.patterns.count(name))
                    throw ParseError("pattern defined twice: " + name);
                std::string rest;
                std::getline(words, rest);
                // Both operators append through the same two references; the map creates an empty
                // pattern of length 0 on first use, so "+=" may also start one.
                AddNotes(rest, piece.patterns[name], piece.patternLength[name]);
            } else if (keyword == "track") {
                Track track;
                words >> track.name;
                std::string key;
                int value = 0;
                while (words >> key >> value) {
                    if (key == "channel") track.channel = value;
                    else if (key == "program") track.program = value;
                    else if (key == "volume") track.volume = value;
                    else if (key == "velocity") track.velocity = value;
                    else if (key == "pan") track.pan = value;
                    else throw ParseError("unknown track setting: " + key);
                }
                if (track.channel < 0 || track.channel > 15 || track.program < 0 || track.program > 127
                    || track.volume < 0 || track.volume > 127 || track.velocity < 1 || track.velocity > 127
                    || track.pan < 0 || track.pan > 127)
                    throw ParseError("track setting out of range");
                piece.tracks.push_back(track);
            } else if (keyword == "play") {
                std::string name;
                words >> name;
                auto it = std::find_if(piece.tracks.begin(), piece.tracks.end(),
                                       [&](const Track& t) { return t.name == name; });
                if (it == piece.tracks.end())
                    throw ParseError("no such track: " + name);
                std::string ref;
                while (words >> ref) {
                    int times = 1;
                    if (const auto star = ref.find('*'); star != std::string::npos) {
                        times = std::stoi(ref.substr(star + 1));
                        ref.erase(star);
                    }
                    const auto pat = piece.patterns.find(ref);
                    if (pat == piece.patterns.end())
                        throw ParseError("no such pattern: " + ref);
                    // Whole bars can be required only here, since a later "+=" may still complete
                    // a pattern after its first statement.
                    if (piece.patternLength[ref] % TicksPerBar != 0)
                        throw ParseError("pattern is not whole bars: " + ref);
                    // Each repeat is a shifted copy of the notes. A two-bar pattern is 3840 ticks,
                    // so playing it three times moves the end on by 11520. Adding to the pattern
                    // afterwards does not change what was already played.
                    for (int i = 0; i < times; ++i) {
                        for (Note n : pat->second) {
                            n.tick += it->end;
                            it->notes.push_back(n);
                        }
                        it->end += piece.patternLength[ref];
                    }
                }
            } else {
                throw ParseError("unknown statement: " + keyword);
            }
        }
        if (piece.tracks.empty())
            throw ParseError("no tracks");
        // Comparing with the first track is enough to make all lengths equal. Callers rely on this
        // when they take the first track's end as the length of the piece.
        const int end = piece.tracks.front().end;
        for (const auto& t : piece.tracks)
            if (t.end != end)
                throw ParseError("track " + t.name + " is not as long as the others");
        if (end == 0)
            throw ParseError("the piece is empty");
    } catch (const std::exception& e) {
        // The catch takes std::exception, not just ParseError, because std::stoi throws its own
        // types, for instance for "pat*x".
        if (error)
            *error = {number, e.what()};
        return {};
    }
    return piece;
}

// One MIDI message or meta event, without its delta time, which Chunk works out after sorting.
struct Event {
    int tick;
    // Set-up before note-ons matters at tick 0: the program, volume and pan must be in force when
    // the first note starts.
    int order; // at one tick: note-offs, then set-up, then note-ons
    std::vector<unsigned char> data;
};

// Encodes the events as a track chunk. No event may lie after end, as the closing delta end - now
// is written unsigned. Placing the end marker at end rather than at the last event keeps trailing
// rests in the track's length.
std::vector<unsigned char> Chunk(const std::vector<Event>& unsorted, int end)
{
    std::vector<Event> events = unsorted;
    // The stable sort keeps events of equal tick and order in the sequence in which they were
    // added.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    std::vector<unsigned char> body;
    int now = 0;
    for (const auto& e : events) {
        PutVarLen(body, static_cast<unsigned>(e.tick - now));
        body.insert(body.end(), e.data.begin(), e.data.end());
        now = e.tick;
    }
    PutVarLen(body, static_cast<unsigned>(end - now));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<unsigned char> chunk{'M', 'T', 'r', 'k'};
    PutBe(chunk, static_cast<unsigned>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Wraps the payload as FF, the type, and a variable-length size, which Chunk then treats like any
// other event.
std::vector<unsigned char> Meta(int type, const std::vector<unsigned char>& payload)
{
    std::vector<unsigned char> out{0xFF, static_cast<unsigned char>(type)};
    PutVarLen(out, static_cast<unsigned>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace

std::vector<unsigned char> CompileToMidi(const std::string& text, Error* error)
{
    const Piece piece = Parse(text, error);
    // Parse rejects a score without tracks, so an empty list here can only mean an error.
    if (piece.tracks.empty())
        return {};
    const int end = piece.tracks.front().end;

    std::vector<unsigned char> file{'M', 'T', 'h', 'd'};
    PutBe(file, 6, 4);
    PutBe(file, 1, 2);
    // One more than the score's tracks, for the conductor track that holds tempo and time
    // signature.
    PutBe(file, static_cast<unsigned>(piece.tracks.size() + 1), 2);
    PutBe(file, Division, 2);

    // Tempo 144 gives 416666, the fraction dropped. The slowest tempo Parse accepts, 20, gives
    // 3,000,000, which still fits the three bytes written below.
    const unsigned microsPerQuarter = 60'000'000u / static_cast<unsigned>(piece.tempo);
    std::vector<Event> conductor{
        {0, 1, Meta(0x51, {static_cast<unsigned char>(microsPerQuarter >> 16),
                           static_cast<unsigned char>(microsPerQuarter >> 8),
                           static_cast<unsigned char>(microsPerQuarter)})},
        {0, 1, Meta(0x58, {4, 2, 24, 8})},
    };
    const auto tempoChunk = Chunk(conductor, end);
    file.insert(file.end(), tempoChunk.begin(), tempoChunk.end());

    for (const auto& t : piece.tracks) {
        const auto ch = static_cast<unsigned char>(t.channel);
        std::vector<Event> events{
            {0, 1, Meta(0x03, std::vector<unsigned char>(t.name.begin(), t.name.end()))},
            {0, 1, {static_cast<unsigned char>(0xC0 | ch), static_cast<unsigned char>(t.program)}},
            {0, 1, {static_cast<unsigned char>(0xB0 | ch), 7, static_cast<unsigned char>(t.volume)}},
            {0, 1, {static_cast<unsigned char>(0xB0 | ch), 10, static_cast<unsigned char>(t.pan)}},
        };
        const bool drums = t.channel == 9;
        for (const auto& n : t.notes) {
            // A short gap between notes keeps repeated notes distinct;
            // drums only need a tap.
            const int gate = drums ? std::min(n.length, Division / 8) : std::max(n.length - Division / 24, 1);
            // A melodic quarter sounds for 480 - 20 = 460 ticks and a drum for at most 60. The
            // shortest length is 120, so a note-off falls before the track's next note starts.
            for (int p : n.pitches) {
                events.push_back({n.tick, 2,
                                  {static_cast<unsigned char>(0x90 | ch), static_cast<unsigned char>(p),
                                   static_cast<unsigned char>(t.velocity)}});
                events.push_back({n.tick + gate, 0,
                                  {static_cast<unsigned char>(0x80 | ch), static_cast<unsigned char>(p), 0}});
            }
        }
        const auto chunk = Chunk(events, end);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

// Returns 0 for a score that does not parse; the reason is not reported.
double LengthSeconds(const std::string& text)
{
    const Piece piece = Parse(text, nullptr);
    if (piece.tracks.empty())
        return 0;
    // One bar at tempo 120 is 1920 / 480 * 60 / 120 = 2 seconds. Dividing by a double keeps the
    // fraction that integer division would drop.
    return piece.tracks.front().end / double(Division) * 60.0 / piece.tempo;
}

} // namespace pelmora::score
