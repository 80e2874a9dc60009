#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/decimal4.h"

// How values are kept in the database and how they read as text. The forms are fixed and
// never follow the machine's locale.
enum class FieldKind {
    Integer,   // stored as integer; an average arrives as real and is cut toward zero
    Decimal4,  // stored as an integer count of ten-thousandths; an average is rounded half to even
    DateTime,  // stored as "yyyy-MM-dd HH:mm:ss"
    Text,
    Duration,  // length of a run, stored as whole seconds
};

namespace textforms {
// "yyyy/MM/dd"
QString dateText(const QDate& date);
// "yyyy/MM/dd", then " H:mm:ss" unless the time is exactly midnight.
QString dateTimeText(const QDateTime& moment);
// The storage form of a date-time.
QString isoText(const QDateTime& moment);
QDateTime fromIsoText(const QString& text);
// A count with thousands separators: "12,345".
QString groupedText(qint64 count);
// "H:mm:ss", hours may pass 24.
QString durationText(qint64 seconds);
// A stored integer or Decimal4 value; nothing for a null. A real is cut toward zero (integer)
// or rounded (Decimal4); one beyond the 64-bit count throws AppError.
std::optional<qint64> integerOf(const QVariant& stored);
std::optional<Decimal4> decimalOf(const QVariant& stored);
// A stored date-time; nothing for a null or a text that is not one.
// The number that `count` ASCII digits from `at` write; -1 when the text is shorter or one of
// them is not a digit. For forms read by position, without a pattern.
// Inline: the rows of a large file read several a cell.
inline int fixedDigits(QStringView text, qsizetype at, qsizetype count) {
    if (at < 0 || at + count > text.size()) return -1;
    int n = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}
// The day of a stored moment, read from its digits: as dateTimeOf(stored)->date() for a moment
// written in full, without the time-zone lookup a QDateTime makes (a chart reads every row).
std::optional<QDate> storedDayOf(const QVariant& stored);
std::optional<QDateTime> dateTimeOf(const QVariant& stored);
// The text form of a stored value of the given kind; a null value reads as empty text. A
// value no entry could have stored (a real beyond the 64-bit count) throws AppError.
QString textOf(FieldKind kind, const QVariant& stored);
// The text with every lone surrogate and non-character replaced by U+FFFD, one for one, so
// no conversion merges or drops the characters around them.
QString wellFormed(QString text);
}  // namespace textforms
