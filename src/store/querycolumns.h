#pragma once

#include <QString>

struct NamedQuery;

// The columns of each named query's result, in the order its statement gives them. A view asks for
// a column by one of these and never spells a name of its own; a test checks every enum against
// the result its query gives, so a column renamed in a statement fails there, not in silence.
namespace columns {
// Every result of whole walk records: the day, the history, the current challenge, best, worst.
enum class WalkRecord {
    Challenge,
    Date,
    DateKey,
    Weekday,
    Month,
    Steps,
    TargetSteps,
    StepRate,
    Stride,
    Km,
    Height,
    Weight,
    Bmi,
    BodyFat,
    Age,
    Memo,
    RegisteredAt,
    Count
};
// One row per group of days: the months, the weeks.
enum class Group { Key, Steps, StepRate, Km, Weight, Bmi, BodyFat, Count };
// One row per challenge.
enum class Challenge { Challenge, First, Last, Steps, Stride, Km, Weight, Bmi, BodyFat, Count };
// The route's points.
enum class Route {
    Number,
    Name,
    Reading,
    Distance,
    FromPrevious,
    Prefecture,
    Address,
    Company,
    Line,
    Count
};
// The route's points with whether the walker has passed each.
enum class RouteProgress { Number, Name, Distance, Passed, Count };
// The profile row, its rowid first.
enum class Profile {
    RowId,
    Name,
    Birthday,
    Height,
    Weight,
    Stride,
    TargetSteps,
    SavedAt,
    TargetKm,
    RouteSteps,
    UseWeight,
    UseBodyFat,
    Challenge,
    Count
};
// The days of a health report's period.
enum class PeriodDay { Date, Steps, TargetSteps, Km, Weight, Bmi, BodyFat, Memo, Count };
// The usage log, each run's rowid last.
enum class UsageLog { Start, End, InputTime, RowId, Count };
}  // namespace columns

// A column's name as its query's statement gives it (found without regard to case).
QString columnName(columns::WalkRecord column);
QString columnName(columns::Challenge column);
QString columnName(columns::Route column);
QString columnName(columns::RouteProgress column);
QString columnName(columns::Profile column);
QString columnName(columns::UsageLog column);
QString columnName(columns::PeriodDay column);
// Of the months' or the weeks' query.
QString columnName(const NamedQuery& groups, columns::Group column);
