/*
 * Turns stored values into typed ones and both into text, with patterns fixed in the code. For a
 * database cell textOf picks the conversion by the field's kind. The readers take a QVariant and
 * give nothing for a null, so callers can tell a missing value from a zero. Date-times are read in
 * two ways: through QDateTime where the moment is needed, and by character position where many
 * rows are read.
 */
#include "core/textforms.h"

#include <QLocale>
#include <cmath>

#include "core/apperror.h"
#include "core/decimal4.h"

namespace textforms {

QString dateText(const QDate& date) {
    return QStringLiteral("%1/%2/%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

namespace {
QString timeText(int hours, int minutes, int seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

// Reads the stored form without building a QDateTime: grids convert many cells.
QString storedDateTimeText(const QString& iso) {
    // Too short to hold a date, so it is shown as it stands; the fixed positions written below
    // need ten characters.
    if (iso.size() < 10) return iso;
    QString text = iso.left(10);
    text[4] = u'/';
    text[7] = u'/';
    // Midnight is left out, as in dateTimeText. "2024-03-05 09:07:00" becomes "2024/03/05
    // 9:07:00": the hour passes through a number to lose its zero, and the rest is copied from the
    // first colon on.
    if (iso.size() >= 19 && QStringView(iso).mid(11, 8) != u"00:00:00") {
        const int hours = QStringView(iso).mid(11, 2).toInt();
        text += u' ' + QString::number(hours);
        text += QStringView(iso).mid(13, 6);
    }
    return text;
}
}  // namespace

QString groupedText(qint64 count) { return QLocale(QLocale::Japanese).toString(count); }

QString dateTimeText(const QDateTime& moment) {
    QString text = dateText(moment.date());
    const QTime t = moment.time();
    // Milliseconds are not looked at, so a moment within the first second of a day shows the date
    // alone.
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += u' ' + timeText(t.hour(), t.minute(), t.second());
    return text;
}

QString isoText(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime fromIsoText(const QString& text) {
    // A text that does not match gives an invalid QDateTime, not an error; dateTimeOf tests for
    // that.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString durationText(qint64 seconds) {
    const bool negative = seconds < 0;
    // Unsigned, so that even the most negative stored value has a magnitude.
    const quint64 s = negative ? ~static_cast<quint64>(seconds) + 1 : static_cast<quint64>(seconds);
    // Hours are not wrapped into days: 90061 seconds read "25:01:01".
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(s / 3600)
                             .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(s % 60, 2, 10, QLatin1Char('0'));
    return negative ? u'-' + text : text;
}

namespace {
// A real read from the file as a 64-bit count; beyond that range it cannot come from an entry.
std::int64_t countOf(double real, bool toNearest) {
    const double whole = toNearest ? std::nearbyint(real) : std::trunc(real);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // Written as a negated test so that a NaN, for which both comparisons are false, is refused
    // too. Converting a real out of range to an integer would be undefined.
    if (!(whole < kLimit && whole >= -kLimit)) throw errors::damagedValue(QString::number(real));
    return static_cast<std::int64_t>(whole);
}
}  // namespace

QString wellFormed(QString text) {
    constexpr char16_t kReplacement = 0xFFFD;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            // A valid pair can still encode a non-character, such as U+1FFFE. Both halves are
            // replaced, which keeps the length of the text.
            if (QChar::isNonCharacter(code)) {
                text[i] = QChar(kReplacement);
                text[i + 1] = QChar(kReplacement);
            }
            // Steps over the low half, which the next pass would otherwise take for a lone
            // surrogate and replace.
            ++i;
        } else if (c.isSurrogate() || c.isNonCharacter()) {
            text[i] = QChar(kReplacement);
        }
    }
    return text;
}

std::optional<qint64> integerOf(const QVariant& stored) {
    if (stored.isNull()) return std::nullopt;
    if (stored.typeId() == QMetaType::Double) return countOf(stored.toDouble(), false);
    return stored.toLongLong();
}

std::optional<Decimal4> decimalOf(const QVariant& stored) {
    if (stored.isNull()) return std::nullopt;
    // The real is already in ten-thousandths, so it is rounded and not scaled: an average of
    // 655000.5 becomes the count 655000, which is 65.5.
    if (stored.typeId() == QMetaType::Double)
        return Decimal4::fromCount(countOf(stored.toDouble(), true));
    return Decimal4::fromCount(stored.toLongLong());
}

std::optional<QDateTime> dateTimeOf(const QVariant& stored) {
    if (stored.isNull()) return std::nullopt;
    const QDateTime moment = fromIsoText(stored.toString());
    if (!moment.isValid()) return std::nullopt;
    return moment;
}

std::optional<QDate> storedDayOf(const QVariant& stored) {
    if (stored.isNull()) return std::nullopt;
    const QString text = stored.toString();
    // yyyy-MM-dd HH:mm:ss, every digit in its place.
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' ||
        text[13] != u':' || text[16] != u':')
        return std::nullopt;
    // The length and separators were checked above, so a -1 here means a character that is not a
    // digit.
    const int year = fixedDigits(text, 0, 4), month = fixedDigits(text, 5, 2),
              date = fixedDigits(text, 8, 2);
    const int hour = fixedDigits(text, 11, 2), minute = fixedDigits(text, 14, 2),
              second = fixedDigits(text, 17, 2);
    // No QTime is built, so the time is checked by hand, and a bad time refuses the whole value.
    // The upper limits of month and day are left to QDate.
    if (year < 0 || month < 0 || date < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    const QDate day(year, month, date);
    return day.isValid() ? std::optional(day) : std::nullopt;
}

QString textOf(FieldKind kind, const QVariant& stored) {
    // Must come first: the integer and decimal cases dereference their optional, which is empty
    // only for a null.
    if (stored.isNull()) return {};
    switch (kind) {
        case FieldKind::Integer:
            return QString::number(*integerOf(stored));
        case FieldKind::Decimal4:
            return decimalOf(stored)->toText();
        case FieldKind::DateTime:
            return storedDateTimeText(stored.toString());
        case FieldKind::Duration:
            return durationText(stored.toLongLong());
        case FieldKind::Text:
            return stored.toString();
    }
    // Reached only by a kind outside the enumeration, as each case returns.
    return stored.toString();
}

}  // namespace textforms
