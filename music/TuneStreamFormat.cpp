/*
 * Derives from a MIDI file the two things that identify its stream: a digest of the bytes and a
 * sibling path.
 */
#include "TuneStreamFormat.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <filesystem>

namespace pelmora::tunestream {

std::string SourceDigest(const std::vector<unsigned char>& bytes)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
        QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

std::string StreamPath(const std::string& midiPath)
{
    std::filesystem::path path(midiPath);
    // Only the last extension is swapped: "a.b.mid" becomes "a.b.flac".
    path.replace_extension(".flac");
    return path.string();
}

} // namespace pelmora::tunestream
