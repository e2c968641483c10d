#pragma once

#include <string>

namespace pelmora {

// One command to the media layer. The path travels as data, never inside a
// command string, so no character in a folder name can change what a
// command does; Text() is the readable form, for the record and for tests.
struct MediaCommand {
    enum class Verb { Open, Play, Stop, SeekToStart, Close };

    Verb verb;
    std::string alias;
    std::string path;    // Open only
    bool notify = false; // Play only: report when the piece ends

    static MediaCommand Open(std::string path, std::string alias) { return {Verb::Open, std::move(alias), std::move(path)}; }
    static MediaCommand Play(std::string alias, bool notify) { return {Verb::Play, std::move(alias), {}, notify}; }
    static MediaCommand Stop(std::string alias) { return {Verb::Stop, std::move(alias), {}}; }
    static MediaCommand SeekToStart(std::string alias) { return {Verb::SeekToStart, std::move(alias), {}}; }
    static MediaCommand Close(std::string alias) { return {Verb::Close, std::move(alias), {}}; }

    // "open "<path>" alias gamebgm", "play gamebgm notify", "stop gamebgm",
    // "seek gamebgm to start", "close gamebgm".
    std::string Text() const;
};

} // namespace pelmora
