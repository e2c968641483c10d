/*
 * Turns what a player types into a deal number with optional colours, or into a day. Both parsers
 * first fold full-width characters to plain ones and trim the ends, so their patterns need only
 * the plain forms. Number texts then pass through Choice, which checks the captured pieces, and
 * dates through ParseDay; a refusal comes back as an empty optional.
 */
#include "DealChoice.h"

#include "StoredFields.h"

#include <QRegularExpression>

namespace pelmora {

namespace {

std::optional<DealChoice> Choice(const QString& number, const QString& colours)
{
    const std::optional<DealNumber> deal = ParseDealNumber(number.toStdString());
    if (!deal)
        return std::nullopt;
    DealChoice choice{*deal, std::nullopt};
    // Colours left out stay unset, but a count that is refused rejects the whole text instead of
    // being dropped.
    if (!colours.isEmpty()) {
        const int n = colours.toInt();
        if (!IsValidColorCount(n))
            return std::nullopt;
        choice.colours = n;
    }
    return choice;
}

} // namespace

std::optional<DealChoice> ParseDealChoice(const QString& text)
{
    // Full-width digits, letters and brackets as their plain forms.
    const QString plain = text.normalized(QString::NormalizationForm_KC).trimmed();
    // The number alone, or with its colours after it.
    static const QRegularExpression alone(
        QStringLiteral(R"(^(?:no\.?\s*)?(\d{1,10})(?:\s*\(\s*(\d{1,2})\s*色?\s*\)|\s*(\d{1,2})\s*色|\s+(\d{1,2}))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    // At most one of the three colour groups captures anything, so joining them gives the count
    // typed: "42 (7)" fills the first, "42 7色" the second, "42 7" the third.
    if (const auto m = alone.match(plain); m.hasMatch())
        return Choice(m.captured(1), m.captured(2) + m.captured(3) + m.captured(4));
    // A shared line: the deal as the game shows it, anywhere in it.
    static const QRegularExpression shown(QStringLiteral(R"(\bno\.(\d{1,10})\((\d{1,2})色\))"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const auto m = shown.match(plain); m.hasMatch())
        return Choice(m.captured(1), m.captured(2));
    return std::nullopt;
}

std::optional<Day> ParseDayChoice(const QString& text)
{
    QString plain = text.normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression japanese(QStringLiteral(R"(^(\d{4})\s*年\s*(\d{1,2})\s*月\s*(\d{1,2})\s*日?$)"));
    // "2026年12月1日" becomes "2026-12-1"; other texts reach ParseDay as they are.
    if (const auto m = japanese.match(plain); m.hasMatch())
        plain = m.captured(1) + '-' + m.captured(2) + '-' + m.captured(3);
    return ParseDay(plain.toStdString());
}

} // namespace pelmora
