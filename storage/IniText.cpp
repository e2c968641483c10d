#include "IniText.h"

namespace pelmora::settings::ini {

namespace {

// One line of the text, without its line break; [begin, end) in the text,
// next: where the following line starts.
struct Line {
    qsizetype begin, end, next;
};

// A line ends at LF, CR LF or a lone CR (as old Mac editors write).
template <typename F> void ForEachLine(const QByteArray& text, F&& f)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n' && (next == end || text[next - 1] == '\r'))
            ++next;
        f(Line{pos, end, next});
        pos = next;
    }
}

// The UTF-8 byte order mark some editors put before the first line.
constexpr char Bom[] = "\xEF\xBB\xBF";

QByteArray Trimmed(const QByteArray& text, const Line& line)
{
    qsizetype begin = line.begin;
    if (begin == 0 && text.startsWith(Bom))
        begin = 3;
    return text.mid(begin, line.end - begin).trimmed();
}

bool IsComment(const QByteArray& t) { return t.startsWith(';') || t.startsWith('#'); }

// Whether what follows a header or a value is nothing or a comment.
bool OnlyComment(const QByteArray& rest)
{
    const QByteArray t = rest.trimmed();
    return t.isEmpty() || IsComment(t);
}

// The section a header line opens, a comment after it allowed; false when
// the line is no header.
bool SectionOf(const QByteArray& t, QByteArray* name)
{
    const qsizetype close = t.indexOf(']');
    if (!t.startsWith('[') || close < 0 || !OnlyComment(t.mid(close + 1)))
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// A value without a comment after it: "777 ; best" is 777. A comment
// starts at a ";" or "#" after white space, outside double quotes.
QByteArray WithoutComment(const QByteArray& value)
{
    for (qsizetype i = 1; i < value.size(); ++i)
        if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t')
            && !value.startsWith('"'))
            return value.left(i).trimmed();
    return value;
}

// The key of a "key=value" line; false when the line has none.
bool KeyOf(const QByteArray& t, QByteArray* key, QByteArray* value)
{
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0 || IsComment(t) || t.startsWith('['))
        return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    if (value->size() >= 2 && value->startsWith('"') && value->endsWith('"'))
        *value = value->mid(1, value->size() - 2);
    return true;
}

} // namespace

QList<QByteArray> FindValues(const QByteArray& text, const QByteArray& section, const QByteArray& key)
{
    QList<QByteArray> values;
    bool inSection = false;
    ForEachLine(text, [&](const Line& line) {
        const QByteArray t = Trimmed(text, line);
        QByteArray name, k, v;
        if (SectionOf(t, &name))
            inSection = name == section;
        else if (inSection && KeyOf(t, &k, &v) && k == key)
            values.append(WithoutComment(v));
    });
    return values;
}

bool FindValue(const QByteArray& text, const QByteArray& section, const QByteArray& key, QByteArray* value)
{
    const QList<QByteArray> values = FindValues(text, section, key);
    if (values.isEmpty())
        return false;
    *value = values.last();
    return true;
}

QByteArray WithValues(const QByteArray& text, const QByteArray& section, const KeyValues& values)
{
    // Our lines end in LF whatever the file's other lines end in; the
    // reader takes LF, CR LF and CR alike.
    const QByteArray lineBreak = "\n";
    QByteArray ours;
    for (const auto& [key, value] : values)
        ours += key + '=' + value + lineBreak;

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
                    out += lineBreak;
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
            if (!out.endsWith('\n') && !out.endsWith('\r'))
                out += lineBreak;
            out += lineBreak;
        }
        out += '[' + section + ']' + lineBreak + ours;
    }
    return out;
}

} // namespace pelmora::settings::ini
