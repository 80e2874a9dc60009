#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/decimal4.h"
#include "core/records.h"

// What a health report says of a period: its figures, the periods it offers and their texts.
// Exact: totals and changes are sums of the stored values; only the daily average is rounded.
namespace health {

// The longest period a report covers: a report of more would not be read, and its day table
// would run to hundreds of pages.
inline constexpr int kMostYears = 10;

enum class Period { ThisMonth, LastMonth, LastThreeMonths, ThisYear };
// The first and last day of the period as seen on the day today; a period that runs to now ends
// today.
std::pair<QDate, QDate> periodOf(Period period, const QDate& today);
// Why a report cannot cover these days (a day not given, the order, the length); empty when
// it can.
QString periodProblem(const QDate& first, const QDate& last);

// A value and the day it was recorded on.
struct DayValue {
    Decimal4 value;
    QDate day;
};

// A value recorded on some days of the period: the first and last day's, the lowest and the
// highest (the earliest day of equals).
struct Readings {
    DayValue first;
    DayValue last;
    DayValue lowest;
    DayValue highest;
    // last − first, exact.
    Decimal4 change() const;
};

struct StepDay {
    qint64 steps = 0;
    QDate day;
};

struct Summary {
    QDate first;
    QDate last;
    int daysInPeriod = 0;
    // The days a record could be made in: up to today when the period ends after it.
    int daysSoFar = 0;
    bool endsAfterToday = false;
    int daysRecorded = 0;
    qint64 totalSteps = 0;
    std::optional<qint64> averageSteps;  // a recorded day's, rounded half up
    std::optional<StepDay> best;
    std::optional<StepDay> worst;
    Decimal4 km;
    int daysAtTarget = 0;  // steps at or over that day's own target
    std::optional<Readings> weight;
    std::optional<Readings> bmi;
    std::optional<Readings> bfp;
    // The target of the period's last record: the level a chart of its steps shows.
    std::optional<qint64> lastTarget;
};

// The figures of the days (in date order, within the period). Throws AppError when a total
// would not fit in 64 bits (only a damaged file holds such values).
Summary summarize(const std::vector<HealthDay>& days, const QDate& first, const QDate& last,
                  const QDate& today);

// The summary as the report's table: a label and its value per line.
using Line = std::pair<QString, QString>;
std::vector<Line> summaryLines(const Summary& summary);
// How the figures are formed, printed under the table.
std::vector<QString> footnotes();

// yyyy/MM/dd – yyyy/MM/dd
QString periodText(const QDate& first, const QDate& last);
// The report of a period without records says so in place of the figures.
QString noRecordsText(const QDate& first, const QDate& last);

// The most of a memo a report prints, in characters as the user sees them, and its most line
// breaks: a day's row then always fits on a page.
inline constexpr int kMemoCharacters = 300;  // the store brings eight code points for each
inline constexpr int kMemoLineBreaks = 10;
// The memo as printed: controls made blanks, and line breaks after the first kMemoLineBreaks;
// cut after kMemoCharacters characters (never inside one) with "…" added.
QString printedMemo(const QString& memo);

}  // namespace health
