/*
 * Adds, subtracts, parses and prints decimals by working on their integer counts. A sum or
 * difference out of range throws, while parse answers with nothing. Exact halves go to the even
 * neighbour throughout: fromExtendedCount leaves that to the floating-point rounding mode, parse
 * decides it from the digits, and the two rounded text forms share divideRoundHalfEven.
 */
#include "core/decimal4.h"

#include <cmath>

#include "core/apperror.h"

Decimal4 Decimal4::fromExtendedCount(long double count) {
    // Tested first, since a NaN would also fail the range test below and be reported as too large.
    if (std::isnan(count)) throw errors::invalidOperation();
    const long double rounded = std::nearbyintl(count);  // default mode: ties to even
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr long double kLimit = 9223372036854775808.0L;
    // The lower bound is included because -2^63 is itself a valid count.
    if (!(rounded < kLimit && rounded >= -kLimit)) throw errors::outOfRange(QStringLiteral("値"));
    return Decimal4(static_cast<std::int64_t>(rounded));
}

Decimal4 operator+(Decimal4 a, Decimal4 b) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Tested before adding, because signed overflow is undefined. Each limit is moved toward zero
    // by b, so the test itself cannot overflow.
    if ((b.count_ > 0 && a.count_ > kMax - b.count_) ||
        (b.count_ < 0 && a.count_ < kMin - b.count_))
        throw errors::outOfRange(QStringLiteral("値"));
    return Decimal4(a.count_ + b.count_);
}

Decimal4 operator-(Decimal4 a, Decimal4 b) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // The limit is moved by b instead of adding -b, since the smallest count has no positive
    // counterpart.
    if ((b.count_ < 0 && a.count_ > kMax + b.count_) ||
        (b.count_ > 0 && a.count_ < kMin + b.count_))
        throw errors::outOfRange(QStringLiteral("値"));
    return Decimal4(a.count_ - b.count_);
}

void requireStorable(Decimal4 value, const QString& what) {
    if (value.count() > kMaxStoredCount || value.count() < -kMaxStoredCount)
        throw errors::outOfRange(what);
}

std::optional<Decimal4> Decimal4::parse(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    // The 1 taken off leaves room for the fraction and for a last round-up, so the count formed
    // below still fits.
    constexpr std::int64_t kMaxWhole = std::numeric_limits<std::int64_t>::max() / kScale - 1;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        whole = whole * 10 + (text[i].unicode() - u'0');
        if (whole > kMaxWhole) return std::nullopt;
        ++wholeDigits;
        ++i;
    }
    std::int64_t fraction = 0;  // first five decimals, in hundred-thousandths
    int fractionDigits = 0;
    bool stickyTail = false;  // any non-zero digit beyond the fifth
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            const int digit = text[i].unicode() - u'0';
            if (fractionDigits < 5) {
                fraction = fraction * 10 + digit;
            } else if (digit != 0) {
                stickyTail = true;
            }
            ++fractionDigits;
            ++i;
        }
    }
    // Refuses trailing characters and a text without digits, such as "-" or "."; "5." and ".5"
    // pass.
    if (i != n || wholeDigits + fractionDigits == 0) return std::nullopt;
    // Pads to five decimals: "65.5" gives 50000 here and the count 655000.
    for (int d = fractionDigits; d < 5; ++d) fraction *= 10;
    std::int64_t count = whole * kScale + fraction / 10;
    const std::int64_t fifth = fraction % 10;
    // The fifth decimal decides: "0.00025" stays at count 2, "0.00035" goes up to 4, and
    // "0.000251" goes up to 3 because its tail puts it past the half.
    if (fifth > 5 || (fifth == 5 && (stickyTail || count % 2 != 0))) ++count;
    return Decimal4(negative ? -count : count);
}

QString Decimal4::toText() const {
    const bool negative = count_ < 0;
    // Work on the magnitude as unsigned so the most negative count is safe.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(count_) + 1 : static_cast<std::uint64_t>(count_);
    QString text = QString::number(magnitude / kScale);
    std::uint64_t fraction = magnitude % kScale;
    if (fraction != 0) {
        // Padding to four digits keeps the leading zeros: a count of -5 gives "0005" and so
        // "-0.0005". The fraction is not zero, so the chopping stops at a digit.
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0')) digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

std::int64_t divideRoundHalfEven(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    const std::int64_t remainder = value % divisor;
    const std::int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
    // Division cuts toward zero, so the correction steps away from it, with the sign taken from
    // value because the quotient may be 0. For -15000 by 10000 the quotient -1 is odd at an exact
    // half and becomes -2.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0)) quotient += value < 0 ? -1 : 1;
    return quotient;
}

QString Decimal4::toWholeText() const {
    const std::int64_t whole = divideRoundHalfEven(count_, kScale);
    return QString::number(whole);  // a zero result has no sign
}

QString Decimal4::toGroupedText2() const {
    // Rounded before the sign is read, so -0.004 shows as "0.00". A count of 12345650 lies on a
    // half and gives 123456, shown as "1,234.56".
    const std::int64_t hundredths = divideRoundHalfEven(count_, 100);
    const bool negative = hundredths < 0;
    const std::int64_t magnitude = negative ? -hundredths : hundredths;
    QString whole = QString::number(magnitude / 100);
    // Goes from the right, so an inserted comma does not shift the places still to come.
    for (qsizetype pos = whole.size() - 3; pos > 0; pos -= 3) whole.insert(pos, u',');
    const QString text =
        whole + u'.' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return negative ? u'-' + text : text;
}
