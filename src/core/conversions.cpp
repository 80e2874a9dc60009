/*
 * Reads typed text strictly: blanks, stray characters and digits other than ASCII are refused. The
 * parsers report failure as an empty optional, and the public functions turn that into an AppError
 * quoting the whole text.
 */
#include "core/conversions.h"

#include <QStringList>
#include <limits>

#include "core/apperror.h"

namespace conv {

namespace {
std::optional<std::int64_t> parseDigits(QStringView text, bool allowSign) {
    qsizetype i = 0;
    bool negative = false;
    if (allowSign && !text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        i = 1;
    }
    // An empty text or a sign alone has no digits.
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so the next multiplication by ten stays far inside 64 bits
        // however long the text is. The exact 32-bit limits are left to toInt.
        if (value > std::int64_t{1} << 40) return std::nullopt;  // far beyond any 32-bit value
    }
    return negative ? -value : value;
}
}  // namespace

int toInt(const QString& text) {
    const auto value = parseDigits(text, true);
    if (!value || *value > std::numeric_limits<int>::max() ||
        *value < std::numeric_limits<int>::min())
        throw errors::notInteger(text);
    return static_cast<int>(*value);
}

Decimal4 toDecimal4(const QString& text) {
    const auto value = Decimal4::parse(text);
    if (!value) throw errors::notDecimal(text);
    return *value;
}

QDate toDate(const QString& text) {
    const QStringList parts = text.split(u'/');
    // An empty part, as in "2024//5", passes these size checks but fails in parseDigits;
    // "2024/2/30" gets through both and fails at isValid.
    if (parts.size() == 3 && parts[0].size() == 4 && parts[1].size() <= 2 && parts[2].size() <= 2) {
        const auto y = parseDigits(parts[0], false);
        const auto m = parseDigits(parts[1], false);
        const auto d = parseDigits(parts[2], false);
        if (y && m && d) {
            const QDate date(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
            if (date.isValid()) return date;
        }
    }
    throw errors::notDate(text);
}

}  // namespace conv
