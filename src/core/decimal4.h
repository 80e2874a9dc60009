#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

// Computed values are formed in binary floating point with a 64-bit significand, which is
// what long double is on x86-64 with the System V ABI. Other platforms need an emulation.
static_assert(std::numeric_limits<long double>::digits == 64,
              "Decimal4 computations need an 80-bit extended long double");

// A fixed-point decimal with four fractional digits, held as a count of ten-thousandths.
class Decimal4 {
  public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Decimal4() = default;
    static constexpr Decimal4 fromCount(std::int64_t count) { return Decimal4(count); }
    static constexpr Decimal4 fromInteger(std::int64_t value) { return Decimal4(value * kScale); }
    // Rounds a count computed in extended precision to the nearest integer count, an exact
    // half going to the even count. Throws AppError when it does not fit.
    static Decimal4 fromExtendedCount(long double count);

    // Parses "[-]digits[.digits]"; more than four decimals are rounded half to even.
    static std::optional<Decimal4> parse(QStringView text);

    constexpr std::int64_t count() const { return count_; }

    // Shortest form: "170", "65.5", "-0.0005".
    QString toText() const;
    // Rounded to a whole number, half to even, no separators; never "-0".
    QString toWholeText() const;
    // Rounded to two decimals, half to even, with thousands separators: "1,000.00".
    QString toGroupedText2() const;

    // Exact; a result beyond the 64-bit count throws AppError instead of wrapping around.
    friend Decimal4 operator+(Decimal4 a, Decimal4 b);
    friend Decimal4 operator-(Decimal4 a, Decimal4 b);
    friend constexpr auto operator<=>(Decimal4 a, Decimal4 b) = default;

  private:
    constexpr explicit Decimal4(std::int64_t count) : count_(count) {}
    std::int64_t count_ = 0;
};

// The largest count a stored value may hold: a century of daily values still sums within 64
// bits, so no total the program forms can overflow.
inline constexpr std::int64_t kMaxStoredCount = std::numeric_limits<std::int64_t>::max() / 36525;
// Throws AppError naming the value when it is beyond kMaxStoredCount either way.
void requireStorable(Decimal4 value, const QString& what);

// Integer division rounding half to even; divisor > 0.
std::int64_t divideRoundHalfEven(std::int64_t value, std::int64_t divisor);
