#include "imports/cellvalues.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

#include "imports/importsources.h"

namespace imports {

namespace {
// Full-width digits, point, comma, percent and letters read as their ASCII forms.
QString plain(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The text without one of the units at its end (compared without regard to case).
QString withoutUnit(QString text, std::initializer_list<const char16_t*> units, QString* found) {
    for (const char16_t* unit : units) {
        const QString u = QString::fromUtf16(unit);
        if (text.endsWith(u, Qt::CaseInsensitive)) {
            if (found) *found = u;
            return text.chopped(u.size()).trimmed();
        }
    }
    return text;
}
}  // namespace

std::optional<CellDay> readCellDay(const QString& text) {
    const QString t = plain(text);
    if (allDigits(t) && (t.size() == 13 || t.size() == 10)) {
        const qint64 n = t.toLongLong();
        const qint64 ms = t.size() == 13 ? n : n * 1000;
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        if (utc.time() == QTime(0, 0)) return CellDay{utc.date(), {}};
        const QDateTime local = utc.toLocalTime();
        return CellDay{local.date(), local.time()};
    }
    static const QRegularExpression written(QStringLiteral(
        R"(^(\d{4})(?:年\s*(\d{1,2})\s*月\s*(\d{1,2})\s*日|[-/.](\d{1,2})[-/.](\d{1,2}))(?:$|[\sT]+(\d{1,2}):(\d{2})(?::(\d{2}))?))"));
    const QRegularExpressionMatch m = written.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const bool kanji = !m.captured(2).isEmpty();
    const QDate day(m.captured(1).toInt(), m.captured(kanji ? 2 : 4).toInt(),
                    m.captured(kanji ? 3 : 5).toInt());
    if (!day.isValid()) return std::nullopt;
    const QTime at = m.captured(6).isEmpty() ? QTime()
                                             : QTime(m.captured(6).toInt(), m.captured(7).toInt(),
                                                     m.captured(8).toInt());
    return CellDay{day, at};
}

std::optional<qint64> readCellSteps(const QString& text) {
    QString t = withoutUnit(plain(text), {u"歩", u"steps"}, nullptr);
    t.remove(u',');
    const auto count = scaledCount(t, 1, 0);
    if (!count || *count < 0 || *count % 10000 != 0) return std::nullopt;
    return *count / 10000;
}

std::optional<Decimal4> readCellQuantity(const QString& text, Quantity quantity,
                                         bool decimalComma) {
    QString unit;
    QString t = quantity == Quantity::Weight
                    ? withoutUnit(plain(text), {u"kg", u"lbs", u"lb"}, &unit)
                    : withoutUnit(plain(text), {u"%"}, nullptr);
    static const QRegularExpression commaDecimal(QStringLiteral(R"(^\d+,\d+$)"));
    if (decimalComma && commaDecimal.match(t).hasMatch()) t.replace(u',', u'.');
    const bool pounds = unit.startsWith(u"lb", Qt::CaseInsensitive);
    const auto count = pounds ? scaledCount(t, 45359237, 8)  // 1 lb = 0.45359237 kg exactly
                              : scaledCount(t, 1, 0);
    if (!count || *count < 0) return std::nullopt;
    return Decimal4::fromCount(*count);
}

}  // namespace imports
