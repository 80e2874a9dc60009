/*
 * Turns stored values, dates and durations into display texts, and moments to and from one fixed
 * ISO-like pattern. textOf is the entry for a stored cell: the field's kind picks the form, and
 * date-times are cut from the stored string, while dateTimeText builds the same look from a
 * QDateTime. Both leave out a time of midnight, so a change to one form belongs in the other too.
 */
#include "store/textforms.h"

#include <cmath>

#include "store/decimal4.h"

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
    // The writes at positions 4 and 7 need ten characters; a shorter text is returned as it is.
    if (iso.size() < 10) return iso;
    QString text = iso.left(10);
    text[4] = u'/';
    text[7] = u'/';
    // "2024-05-01 07:05:09" gives "2024/05/01 7:05:09": toInt drops the hour's leading zero, and
    // the six characters from 13 are ":05:09".
    if (iso.size() >= 19 && QStringView(iso).mid(11, 8) != u"00:00:00") {
        const int hours = QStringView(iso).mid(11, 2).toInt();
        text += u' ' + QString::number(hours);
        text += QStringView(iso).mid(13, 6);
    }
    return text;
}
}  // namespace

QString dateTimeText(const QDateTime& moment) {
    QString text = dateText(moment.date());
    const QTime t = moment.time();
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += u' ' + timeText(t.hour(), t.minute(), t.second());
    return text;
}

QString isoText(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime fromIsoText(const QString& text) {
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Hours do not wrap into days: 90000 gives "25:00:00". The sign is set apart first, so -3661 gives
// "-1:01:01".
QString durationText(qint64 seconds) {
    const bool negative = seconds < 0;
    const qint64 s = negative ? -seconds : seconds;
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(s / 3600)
                             .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(s % 60, 2, 10, QLatin1Char('0'));
    return negative ? u'-' + text : text;
}

QString textOf(FieldKind kind, const QVariant& stored) {
    if (stored.isNull()) return {};
    const bool isReal = stored.typeId() == QMetaType::Double;
    switch (kind) {
        case FieldKind::Integer:
            // A real is cut towards zero here (2.9 gives 2), while a Decimal4 count is rounded to
            // the nearest whole count.
            if (isReal) return QString::number(static_cast<qint64>(std::trunc(stored.toDouble())));
            return QString::number(stored.toLongLong());
        case FieldKind::Decimal4:
            if (isReal)
                return Decimal4::fromCount(static_cast<std::int64_t>(std::nearbyint(stored.toDouble())))
                    .toText();
            return Decimal4::fromCount(stored.toLongLong()).toText();
        case FieldKind::DateTime:
            return storedDateTimeText(stored.toString());
        case FieldKind::Duration:
            return durationText(stored.toLongLong());
        case FieldKind::Text:
            return stored.toString();
    }
    return stored.toString();
}

}  // namespace textforms
