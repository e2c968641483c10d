/*
 * Checks, reads and edits INI text held in a byte array, without building a model of it. The
 * public functions walk the text through ForEachLine and classify the trimmed copy of each line as
 * a header, a key or something else. The walk also hands out the original offsets, which lets
 * WithValues copy the lines it keeps byte for byte.
 */
#include "IniText.h"

namespace pelmora::settings::ini {

namespace {

// One line of the text, without its line break; [begin, end) in the text,
// next: where the following line starts.
struct Line {
    qsizetype begin, end, next;
};

// For "a\r\nb" the lines are {0, 1, 3} and {3, 4, 4}: end leaves out the line break, and next
// equals end only on a last line with no break.
template <typename F> void ForEachLine(const QByteArray& text, F&& f)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype nl = text.indexOf('\n', pos);
        const qsizetype next = nl < 0 ? text.size() : nl + 1;
        qsizetype end = nl < 0 ? text.size() : nl;
        if (end > pos && text[end - 1] == '\r')
            --end;
        f(Line{pos, end, next});
        pos = next;
    }
}

QByteArray Trimmed(const QByteArray& text, const Line& line) { return text.mid(line.begin, line.end - line.begin).trimmed(); }

bool IsComment(const QByteArray& t) { return t.startsWith(';') || t.startsWith('#'); }

// The section a header line opens; false when the line is no header.
bool SectionOf(const QByteArray& t, QByteArray* name)
{
    if (!t.startsWith('[') || !t.endsWith(']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// The key of a "key=value" line; false when the line has none.
bool KeyOf(const QByteArray& t, QByteArray* key, QByteArray* value)
{
    const qsizetype eq = t.indexOf('=');
    // The text arrives trimmed, so an '=' beyond position 0 means a non-empty key; "=x" is
    // refused.
    if (eq <= 0 || IsComment(t) || t.startsWith('['))
        return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    // Quotes come off after trimming, so spaces inside them survive. The size check keeps a lone
    // quote from counting as both ends.
    if (value->size() >= 2 && value->startsWith('"') && value->endsWith('"'))
        *value = value->mid(1, value->size() - 2);
    return true;
}

} // namespace

bool IsWellFormed(const QByteArray& text)
{
    if (text.contains('\0'))
        return false;
    bool ok = true;
    ForEachLine(text, [&](const Line& line) {
        const QByteArray t = Trimmed(text, line);
        QByteArray a, b;
        // A bare word or an unclosed "[abc" fits no kind, and one such line fails the whole text.
        if (!(t.isEmpty() || IsComment(t) || SectionOf(t, &a) || KeyOf(t, &a, &b)))
            ok = false;
    });
    return ok;
}

bool FindValue(const QByteArray& text, const QByteArray& section, const QByteArray& key, QByteArray* value)
{
    bool inSection = false, found = false;
    ForEachLine(text, [&](const Line& line) {
        const QByteArray t = Trimmed(text, line);
        QByteArray name, k, v;
        if (SectionOf(t, &name))
            inSection = name == section;
        else if (inSection && KeyOf(t, &k, &v) && k == key) {
            *value = v;
            // The walk goes on, so the last of several equal keys wins; without a match, *value is
            // left untouched.
            found = true;
        }
    });
    return found;
}

// New values go directly under the first matching header, and old lines with those keys are
// dropped from every section of that name. Setting x to 5 in "[a]\nx=1\ny=2" gives
// "[a]\nx=5\ny=2".
QByteArray WithValues(const QByteArray& text, const QByteArray& section, const KeyValues& values)
{
    QByteArray ours;
    for (const auto& [key, value] : values)
        ours += key + '=' + value + '\n';

    QByteArray out;
    out.reserve(text.size() + ours.size() + section.size() + 4);
    bool inSection = false, written = false;
    ForEachLine(text, [&](const Line& line) {
        const QByteArray t = Trimmed(text, line);
        QByteArray name, k, v;
        if (SectionOf(t, &name)) {
            inSection = name == section;
            out += text.mid(line.begin, line.next - line.begin);
            if (inSection && !written) {
                if (line.next == line.end) // a header on the file's last line
                    out += '\n';
                out += ours;
                written = true;
            }
            return;
        }
        if (inSection && KeyOf(t, &k, &v))
            for (const auto& kv : values)
                if (kv.first == k)
                    return; // replaced by ours
        out += text.mid(line.begin, line.next - line.begin);
    });
    if (!written) {
        if (!out.isEmpty()) {
            if (!out.endsWith('\n'))
                out += '\n';
            out += '\n';
        }
        out += '[' + section + "]\n" + ours;
    }
    return out;
}

} // namespace pelmora::settings::ini
