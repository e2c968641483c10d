#pragma once

#include <string>
#include <vector>

// A small, readable score language and a Standard MIDI File writer for it.
//
//   tempo 144                         quarter notes a minute
//   pattern NAME = e5/8 g5/8 c6/4 |   notes, chords and rests (may be
//   pattern NAME += ...               continued with +=)
//   track NAME channel 0 program 12 volume 100 velocity 100
//   play NAME pat1 pat2*4 ...         appends patterns to the track
//
// A note is a pitch and a length: c5/4 is the C above middle C for a
// quarter, f#3/8. an dotted eighth, bb4/2 a half; r/4 is a rest;
// [c4 e4 g4]/2 a chord. On channel 9 the drum names kick, snare, hat,
// ohat, clap, crash and ride stand for pitches. "|" marks a bar line and is
// checked: every bar of 4/4 holds exactly four quarters. Everything after
// "#" is a comment.
namespace pelmora::score {

struct Error {
    int line = 0;
    std::string message;
};

// Parses a score and writes it as a format-1 Standard MIDI File. Every
// track ends with the last bar, so the piece loops without a gap. On error,
// returns an empty result and fills error.
std::vector<unsigned char> CompileToMidi(const std::string& text, Error* error);

// Length of the compiled piece in seconds (for checks and tests).
double LengthSeconds(const std::string& text);

} // namespace pelmora::score
