#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// The settings file is shared: other programs keep sections of their own in
// it. These read one section of INI text and rewrite that section alone,
// leaving every other byte of the file as it was, whatever its encoding.
namespace pelmora::settings::ini {

using KeyValues = QList<QPair<QByteArray, QByteArray>>;

// Lines are read whatever else the text holds: a byte order mark, lines
// that are neither header nor "key=value" (passed over), comments after a
// header or a value, NUL bytes, and LF, CR LF or lone CR line ends.

// The value of key in every [section] of the text, the last one winning:
// trimmed, without a comment after it (" ; ..."), and with one pair of
// surrounding double quotes removed. Absent keys are absent; the value is
// bytes, as stored.
bool FindValue(const QByteArray& text, const QByteArray& section, const QByteArray& key, QByteArray* value);
// Every value of key in every [section], in the order they stand.
QList<QByteArray> FindValues(const QByteArray& text, const QByteArray& section, const QByteArray& key);

// The text with [section] holding values: the given keys, in the given
// order, right after the section's header, in place of any lines for those
// keys; the section's other lines, and all other sections, kept byte for
// byte. A section not yet there is added at the end, after a blank line.
QByteArray WithValues(const QByteArray& text, const QByteArray& section, const KeyValues& values);

} // namespace pelmora::settings::ini
