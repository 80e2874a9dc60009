/*
 * Turns the text of one cell into a day, a time, a step count, a unit or a decimal quantity, and
 * gives an empty optional for text it cannot read. The day, time and step readers try a cheap path
 * for plain spellings first and fall back to a regular expression or a general number reading.
 * Japanese dates and half-day times are rewritten by westernForm into shapes the general patterns
 * know, and those patterns then judge the result. Quantities are split into a number and a unit,
 * whose factor and scale go to scaledCount. Nothing but constant tables and compiled patterns is
 * kept between calls.
 */
#include "imports/cellvalues.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

#include "core/textforms.h"
#include "imports/importsources.h"

namespace imports {

namespace {
// Empty text counts as ASCII, since all_of holds for an empty range.
bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Full-width digits, point, comma, percent and letters read as their ASCII forms. ASCII text is
// its own form, and the rows of a large file are: it is only trimmed, and read where it stands.
class PlainText {
  public:
    // For ASCII text the view points into the caller's characters, so these must outlive this
    // object; otherwise it points into own_.
    explicit PlainText(QStringView text) {
        if (isAscii(text)) {
            view_ = text.trimmed();
        } else {
            own_ = text.toString().normalized(QString::NormalizationForm_KC).trimmed();
            view_ = own_;
        }
    }
    // A copied view_ would still point at the characters it was made from instead of being rebuilt
    // on the copy's own_.
    PlainText(const PlainText&) = delete;
    PlainText& operator=(const PlainText&) = delete;
    QStringView view() const { return view_; }

  private:
    QString own_;
    QStringView view_;
};

// The string is copied out before the temporary PlainText is gone, so the result depends on no
// other lifetime.
QString plain(QStringView text) { return PlainText(text).view().toString(); }

// The common forms read without a pattern: "2026-11-03", "2026/11/03", with " 08:15" or
// " 08:15:30" (or a T) after it. Nothing for any other form, which the full pattern then reads.
struct DayAndTime {
    // May be invalid: 2026-02-30 has the plain shape, and the caller turns it down.
    QDate day;
    std::optional<QTime> at;  // written, valid or not
};
std::optional<DayAndTime> plainDayAndTime(QStringView t) {
    // The length is settled first, so the fixed positions read below lie inside the text: up to 9
    // for a date alone, up to 15 for a date with a time.
    if (t.size() != 10 && t.size() != 16 && t.size() != 19) return std::nullopt;
    const QChar mark = t.size() > 4 ? t[4] : QChar();
    if ((mark != u'-' && mark != u'/') || t[7] != mark) return std::nullopt;
    const int year = textforms::fixedDigits(t, 0, 4), month = textforms::fixedDigits(t, 5, 2),
              day = textforms::fixedDigits(t, 8, 2);
    if (year < 0 || month < 0 || day < 0) return std::nullopt;
    // An absent time is nullopt, not an invalid QTime: the caller accepts the first as a day alone
    // and refuses the second.
    if (t.size() == 10) return DayAndTime{QDate(year, month, day), std::nullopt};
    if ((t[10] != u' ' && t[10] != u'T') || t[13] != u':') return std::nullopt;
    const int hour = textforms::fixedDigits(t, 11, 2), minute = textforms::fixedDigits(t, 14, 2);
    const int second = t.size() == 19 && t[16] == u':' ? textforms::fixedDigits(t, 17, 2) : 0;
    if (hour < 0 || minute < 0 || second < 0) return std::nullopt;
    // The time may be invalid here; "2026-11-03 25:00" comes back with its shape recognised, and
    // combinedDay then gives nothing for it.
    return DayAndTime{QDate(year, month, day), QTime(hour, minute, second)};
}

// Counts ASCII digits only and is true for empty text, so a caller has to check the length as
// well.
bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The date can change with the zone: 20:00 UTC on 3 November is 05:00 on 4 November for a computer
// at +09:00.
CellDay localOf(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    return CellDay{local.date(), local.time()};
}

// The number and the unit written after it: "136.7 lb" is "136.7" and "lb".
std::pair<QString, QString> numberAndUnit(const QString& text) {
    // Takes the longest run of digits, points and commas, with a sign only as its first character.
    // The number is not judged here: "1.2.3" is split off whole, and "kg" gives an empty number.
    // "8,200歩" becomes "8,200" and "歩".
    qsizetype end = 0;
    while (end < text.size() && (text[end].isDigit() || text[end] == u'.' || text[end] == u',' ||
                                 (end == 0 && (text[end] == u'-' || text[end] == u'+'))))
        ++end;
    return {text.left(end).trimmed(), text.mid(end).trimmed()};
}

// Japan's eras, each from its first day; an era's year 1 (元年) is the Gregorian year it began.
struct Era {
    const char16_t* name;
    char16_t letter;  // as forms abbreviate it: R8.11.2
    QDate first;
};
// The order, newest first, matters: westernForm takes the entry before an era as its successor,
// whose first day ends it.
const Era kEras[] = {{u"令和", u'R', QDate(2019, 5, 1)},
                     {u"平成", u'H', QDate(1989, 1, 8)},
                     {u"昭和", u'S', QDate(1926, 12, 25)},
                     {u"大正", u'T', QDate(1912, 7, 30)}};

// A date as a Japanese sheet writes it, rewritten in the forms read below, with the span its
// era's year must fall in (an era's year beyond it, 平成32年, was never a calendar's).
struct WesternForm {
    QString text;
    QDate from;       // invalid without an era
    QDate beforeDay;  // invalid for the current era
};
// "令和8年11月2日" → "2026年11月2日", "R8.11.2" → "2026.11.2", "2026/11/2(月)" → "2026/11/2",
// "2026/11/2 午後 6:41" → "2026/11/2 18:41". Nothing where what the form names is no time.
std::optional<WesternForm> westernForm(const QString& text) {
    // The brackets are ASCII only, so the text must already be normalized for a full-width （月） to
    // be found.
    static const QRegularExpression weekday(
        QStringLiteral(R"(\s*\(\s*[月火水木金土日](?:曜日?)?\s*\))"));
    // The mark after the year is captured so that it can be put back, which lets the date pattern
    // see "年" or the point, slash or hyphen as written.
    static const QRegularExpression era(
        QStringLiteral(R"(^(令和|平成|昭和|大正|[RHST])\s*(元|\d{1,2})\s*(年|[./-]))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression halfDay(
        QStringLiteral(R"((午前|午後|AM|PM)\s*(\d{1,2})(:\d{2}(?::\d{2})?))"),
        QRegularExpression::CaseInsensitiveOption);
    // Text that matches none of the patterns passes through unchanged; the caller's own pattern
    // decides whether it is a date or a time.
    WesternForm form{text, {}, {}};
    form.text.replace(weekday, QString());
    if (const QRegularExpressionMatch m = era.match(form.text); m.hasMatch()) {
        const QString name = m.captured(1).toUpper();
        const int year = m.captured(2) == u"元" ? 1 : m.captured(2).toInt();
        for (std::size_t i = 0; i < std::size(kEras); ++i) {
            const Era& e = kEras[i];
            if (name != QStringView(e.name) && !(name.size() == 1 && name[0] == QChar(e.letter)))
                continue;
            if (year < 1) return std::nullopt;
            // The Gregorian year is the era's first year plus the era's year less one: 平成31年 is
            // 1989 + 31 - 1 = 2019. The bounds then let the caller accept 30 April 2019 and refuse
            // 1 May, when 令和 had begun.
            form.from = e.first;
            if (i > 0) form.beforeDay = kEras[i - 1].first;
            form.text = QString::number(e.first.year() + year - 1) + m.captured(3) +
                        form.text.mid(m.capturedEnd());
        }
    }
    if (const QRegularExpressionMatch m = halfDay.match(form.text); m.hasMatch()) {
        const int hour = m.captured(2).toInt();
        // A half-day clock goes no further than 12, so 午後 13:05 is refused rather than guessed at.
        if (hour > 12) return std::nullopt;
        const bool afternoon = m.captured(1) == u"午後" || m.captured(1).toUpper() == u"PM";
        // The remainder by 12 makes twelve o'clock the start of its half: 午前 12:30 becomes 0:30,
        // 午後 12:30 becomes 12:30, and 午後 6:41 becomes 18:41.
        form.text = form.text.left(m.capturedStart()) +
                    QString::number(hour % 12 + (afternoon ? 12 : 0)) + m.captured(3) +
                    form.text.mid(m.capturedEnd());
    }
    return form;
}
}  // namespace

// Tries the epoch digits, then the plain form, then the full pattern. The first reading whose
// shape fits gives the answer, even if that answer is nothing.
std::optional<CellDay> readCellDay(QStringView text, WrittenZone zone) {
    const PlainText plainText(text);
    const QStringView t = plainText.view();
    // The length alone tells milliseconds from seconds. Digits of another length, such as
    // "20261103", fit none of the forms below and give nothing.
    if (allDigits(t) && (t.size() == 13 || t.size() == 10)) {
        const qint64 n = t.toLongLong();
        const qint64 ms = t.size() == 13 ? n : n * 1000;
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        // A UTC midnight stands for a calendar day and is not converted, because west of UTC the
        // local date would be the day before. 1793664000 is 2026-11-03 with no time on every
        // computer.
        if (utc.time() == QTime(0, 0)) return CellDay{utc.date(), {}};
        return localOf(utc);
    }
    if (const auto common = plainDayAndTime(t)) {
        const auto& [day, at] = *common;
        // An impossible date ends the reading here; the full pattern would only find the same one.
        if (!day.isValid()) return std::nullopt;
        if (!at) return CellDay{day, {}};
        return combinedDay(day, *at, zone);
    }
    // Groups 2 and 3 hold month and day of the 年月日 form, 4 and 5 those of the separated form, 6 to
    // 8 the time and 9 the offset. Fractions of a second are matched but not captured, so they are
    // dropped. The pattern spans the whole cell, so trailing text makes it unreadable.
    static const QRegularExpression written(
        QStringLiteral(
            R"(^(\d{4})(?:年\s*(\d{1,2})\s*月\s*(\d{1,2})\s*日|[-/.](\d{1,2})[-/.](\d{1,2}))(?:$|[\sT]+(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,]\d{1,9})?)?\s*(Z|UTC|GMT|[+-]\d{2}(?::?\d{2})?)?$))"),
        QRegularExpression::CaseInsensitiveOption);
    // Japanese forms only where the text is not ASCII or starts with an era's letter.
    const bool japanese = !isAscii(t) || (!t.isEmpty() && t.front().isLetter());
    const std::optional<WesternForm> form =
        japanese ? westernForm(t.toString()) : WesternForm{t.toString(), {}, {}};
    if (!form) return std::nullopt;
    const QRegularExpressionMatch m = written.match(form->text);
    if (!m.hasMatch()) return std::nullopt;
    const bool kanji = !m.captured(2).isEmpty();
    const QDate day(m.captured(1).toInt(), m.captured(kanji ? 2 : 4).toInt(),
                    m.captured(kanji ? 3 : 5).toInt());
    if (!day.isValid()) return std::nullopt;
    // The era's span includes its first day and excludes the first day of the next era. The
    // current era has no upper bound.
    if (form->from.isValid() &&
        (day < form->from || (form->beforeDay.isValid() && day >= form->beforeDay)))
        return std::nullopt;
    if (m.captured(6).isEmpty()) return CellDay{day, {}};
    // Seconds that were not written are an empty capture, which toInt reads as 0.
    const QTime at(m.captured(6).toInt(), m.captured(7).toInt(), m.captured(8).toInt());
    if (!at.isValid()) return std::nullopt;
    const QString offset = m.captured(9).toUpper();
    if (offset.isEmpty()) return combinedDay(day, at, zone);
    // Stays 0 for Z, UTC and GMT, which carry no digits.
    int seconds = 0;
    if (offset.startsWith(u'+') || offset.startsWith(u'-')) {
        // Without the colon, "+09:30" and "+0930" are the same: 9 hours and 30 minutes, 34200
        // seconds. For "+09" the minutes are empty and read as 0.
        const QString digits = offset.mid(1).remove(u':');
        const int hours = digits.left(2).toInt(), minutes = digits.mid(2, 2).toInt();
        if (hours > 14 || minutes > 59) return std::nullopt;
        seconds = (hours * 3600 + minutes * 60) * (offset.startsWith(u'-') ? -1 : 1);
    }
    return localOf(QDateTime(day, at, Qt::OffsetFromUTC, seconds));
}

std::optional<QTime> readCellTime(QStringView text) {
    // "08:15" and "08:15:30" without a pattern: the rows of a minute-by-minute file.
    if ((text.size() == 5 || text.size() == 8) && text[2] == u':' &&
        (text.size() == 5 || text[5] == u':')) {
        const int hour = textforms::fixedDigits(text, 0, 2),
                  minute = textforms::fixedDigits(text, 3, 2);
        const int second = text.size() == 8 ? textforms::fixedDigits(text, 6, 2) : 0;
        // A part that is not digits falls through to the pattern, while digits out of range, as in
        // "24:00", are refused at once.
        if (hour >= 0 && minute >= 0 && second >= 0) {
            if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
            // 08:15:30 is 8 * 60 + 15 = 495 minutes, then 29730 seconds, or 29730000 milliseconds.
            return QTime::fromMSecsSinceStartOfDay(((hour * 60 + minute) * 60 + second) * 1000);
        }
    }
    static const QRegularExpression written(
        QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,]\d{1,9})?)?$)"));
    // Text with blanks around it, full-width characters or a one-digit hour also ends up here,
    // where plain() has normalized and trimmed it.
    const std::optional<WesternForm> form = westernForm(plain(text));  // 午前 6:41
    if (!form) return std::nullopt;
    const QRegularExpressionMatch m = written.match(form->text);
    if (!m.hasMatch()) return std::nullopt;
    const QTime at(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return at.isValid() ? std::optional(at) : std::nullopt;
}

// Both parts are checked before the conversion, so an invalid time gives nothing rather than a day
// alone.
std::optional<CellDay> utcDay(const QDate& day, const QTime& at) {
    if (!day.isValid() || !at.isValid()) return std::nullopt;
    return localOf(QDateTime(day, at, Qt::UTC));
}

// The computer's own zone plays no part in the result: the offset is added to the UTC moment and
// the sum's date and time are returned. 2026-11-27 21:40 with "UTC+0900" adds 32400 seconds and
// gives 2026-11-28 06:40.
std::optional<CellDay> dayAtOffset(QStringView utcText, QStringView offsetText) {
    static const QRegularExpression offsetForm(
        QStringLiteral(R"(^(?:UTC|GMT)?([+-])(\d{2}):?(\d{2})$)"));
    const QRegularExpressionMatch offset = offsetForm.match(offsetText.trimmed().toString());
    if (!offset.hasMatch()) return std::nullopt;
    const int hours = offset.capturedView(2).toInt(), minutes = offset.capturedView(3).toInt();
    if (hours > 14 || minutes > 59) return std::nullopt;
    const int seconds = (offset.capturedView(1) == u"-" ? -1 : 1) * (hours * 3600 + minutes * 60);
    // With the T replaced by a space, the three formats below serve both spellings.
    const QString utc = utcText.trimmed().toString().replace(u'T', u' ');
    for (const char* format :
         {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        QDateTime moment = QDateTime::fromString(utc, QString::fromLatin1(format));
        if (!moment.isValid()) continue;
        // Relabels the parsed clock reading as UTC without shifting it; a conversion would move it
        // by the computer's own offset.
        moment.setTimeSpec(Qt::UTC);
        const QDateTime there = moment.addSecs(seconds);
        return CellDay{there.date(), there.time()};
    }
    return std::nullopt;
}

bool isNoValue(QStringView text) {
    // A number is a value: most cells of a large file are, and need no lower-cased copy.
    if (text.isEmpty()) return true;
    // Looks only at the two ends, so dates and times pass as values too, not just numbers.
    if (text.front().isDigit() && text.back().isDigit()) return false;
    const QString t = plain(text).toLower();
    // Dashes as Japanese sheets and spreadsheets write "none": ー ― — – (and － as -), #N/A.
    return t.isEmpty() || t == u"null" || t == u"-" || t == u"--" || t == u"nan" || t == u"n/a" ||
           t == u"none" || t == u"#n/a" || t == u"ー" || t == u"―" || t == u"—" || t == u"–";
}

std::optional<qint64> readCellSteps(QStringView text) {
    // Plain digits, as most rows write them, without the general reading's copies.
    if (!text.isEmpty() && text.size() <= 9) {
        bool digits = true;
        qint64 n = 0;
        for (const QChar c : text) {
            digits = digits && c >= u'0' && c <= u'9';
            // Runs on past a character that is no digit, but n is then not used. Nine characters
            // at most cannot overflow a qint64.
            n = n * 10 + (c.unicode() - u'0');
        }
        // A larger number is not refused here but goes on to the general reading. The division is
        // there because stored counts are in ten-thousandths.
        if (digits && n <= kMaxStoredCount / 10000) return n;
    }
    auto [number, unit] = numberAndUnit(plain(text));
    const QString u = unit.toLower();
    if (!u.isEmpty() && u != u"歩" && u != u"steps" && u != u"step") return std::nullopt;
    // A comma in a step count is taken as a thousands separator, never as a decimal one.
    number.remove(u',');
    const auto count = scaledCount(number, 1, 0);
    // The count is in ten-thousandths, so a whole number leaves no remainder: "8200.0" is 82000000
    // and gives 8200, while "8200.5" is 82005000 and is refused.
    if (!count || *count < 0 || *count % 10000 != 0) return std::nullopt;
    return *count / 10000;
}

// The quantity limits the names: "%" names nothing for a weight, nor "kg" for body fat. kFraction
// has no name here and can only come from a caller.
std::optional<Unit> unitNamed(const QString& name, Quantity quantity) {
    const QString u = plain(name).toLower();
    if (quantity == Quantity::BodyFat) {
        if (u == u"%" || u == u"percent" || u == u"pct" || u == u"パーセント") return kPercent;
        return std::nullopt;
    }
    if (u == u"kg" || u == u"kgs" || u == u"kilograms" || u == u"キログラム") return kKilograms;
    if (u == u"lb" || u == u"lbs" || u == u"pounds" || u == u"ポンド") return kPounds;
    if (u == u"g" || u == u"grams" || u == u"グラム") return kGrams;
    return std::nullopt;
}

std::optional<Unit> unitOfHeader(const QString& name, Quantity quantity, Unit byDefault,
                                 QString* unknown) {
    const QString t = plain(name);
    static const QRegularExpression bracketed(QStringLiteral(R"([(\[]\s*([^)\]]*?)\s*[)\]])"));
    QString written;
    // Bracketed text counts as a unit whether or not it names one, so "体重(朝)" gives nothing and
    // puts 朝 in unknown.
    if (const QRegularExpressionMatch m = bracketed.match(t); m.hasMatch()) {
        written = m.captured(1);
    } else {
        // "weight_kg", "Weight lbs", "fat %": a unit as the name's last word.
        static const QRegularExpression lastWord(QStringLiteral(R"([\s_]+([^\s_]+)$)"));
        const QRegularExpressionMatch w = lastWord.match(t);
        // A last word counts only if it names a unit. "body weight" therefore keeps the default
        // instead of reporting "weight" as unknown.
        if (w.hasMatch() && unitNamed(w.captured(1), quantity)) written = w.captured(1);
        if (t.endsWith(u'%')) written = QStringLiteral("%");
    }
    // Empty brackets end here too and give the default.
    if (written.isEmpty()) return byDefault;
    if (const auto unit = unitNamed(written, quantity)) return unit;
    // Written on this path alone; in the other cases the caller's string is left untouched.
    if (unknown) *unknown = written;
    return std::nullopt;
}

std::optional<Decimal4> readCellQuantity(QStringView text, Quantity quantity, bool decimalComma,
                                         Unit unit) {
    auto [number, written] = numberAndUnit(plain(text));
    // A unit in the cell overrides the one passed in, and one the quantity cannot have makes the
    // whole cell unreadable.
    if (!written.isEmpty()) {
        const auto named = unitNamed(written, quantity);
        if (!named) return std::nullopt;
        unit = *named;
    }
    // Just one comma between digits is a decimal comma. "1,234.5" does not match and keeps its
    // comma.
    static const QRegularExpression commaDecimal(QStringLiteral(R"(^\d+,\d+$)"));
    if (decimalComma && commaDecimal.match(number).hasMatch()) number.replace(u',', u'.');
    // "136.7 lb" is 136.7 × 45359237 / 10^8 = 62.006076979 kg, which to four decimals is the count
    // 620061.
    const auto count = scaledCount(number, unit.factor, unit.scale);
    if (!count || *count < 0) return std::nullopt;
    return Decimal4::fromCount(*count);
}

}  // namespace imports
