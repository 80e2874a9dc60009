#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

#include "core/decimal4.h"

// What the rules hand the store to write: plain values, no database types.
// One walk record as registration writes it. Identity fields are written only on insert.
struct WalkRecordWrite {
    int chaCount = 0;
    QDate date;
    int dateInt = 0;
    QString youbi;
    QString ym;
    int footstep = 0;
    int targetFootstep = 0;
    Decimal4 footstepRate;
    int pace = 0;
    Decimal4 km;
    Decimal4 heigh;
    int age = 0;
    QString diary;
    QDateTime registeredAt;
    // Present only while the profile records them; an update keeps the stored values otherwise.
    std::optional<Decimal4> weight;
    std::optional<Decimal4> bmi;
    std::optional<Decimal4> bfp;
};

// A record to add (update false) or to replace the stored one of its day.
struct WalkRecordChange {
    bool update = false;
    WalkRecordWrite record;
};

// What is stored for a day, as an import compares it with what it brings.
struct StoredDay {
    int chaCount = 0;
    qint64 footstep = 0;
    std::optional<Decimal4> weight;
    std::optional<Decimal4> bfp;
    QString diary;
};

struct ProfileWrite {
    QString name;
    QDate birthday;
    Decimal4 heigh;
    Decimal4 weight;
    int pace = 0;
    int targetFootstep = 0;
    QDateTime savedAt;
    Decimal4 targetKm;
    Decimal4 challengeFootstep;
    int useWeight = 0;
    int useBfp = 0;
};

// What the store reads back, as values. A value the file holds no value for reads as nothing;
// the profile's values that every computation needs are required when it is read.
struct Profile {
    QString name;
    std::optional<QDate> birthday;
    Decimal4 heigh;
    std::optional<Decimal4> weight;
    int pace = 0;
    int targetFootstep = 0;
    std::optional<QDateTime> savedAt;  // nothing until the profile is first saved
    std::optional<Decimal4> targetKm;
    std::optional<Decimal4> challengeFootstep;
    bool useWeight = false;  // the stored flag is exactly 1
    bool useBfp = false;
    int chaCount = 0;
};

// The selected day's stored record.
struct DayRecord {
    int dateKey = 0;
    std::optional<qint64> chaCount;
    std::optional<qint64> footstep;
    std::optional<Decimal4> footstepRate;
    std::optional<Decimal4> weight;
    std::optional<Decimal4> bfp;
    QString diary;
};

// The current challenge's sums; nothing when it has no record.
struct ChallengeTotals {
    std::optional<qint64> steps;
    std::optional<Decimal4> km;
};

// What the forecast reads of the current challenge: its first recorded day, the kilometres of
// its records in the 28 days before today, and whether today holds a record (of any challenge).
struct PaceRecords {
    std::optional<QDate> firstDay;
    Decimal4 windowKm;
    bool todayRecorded = false;
};

// A recorded day as a health report shows it. A stored value missing from the steps, the
// target or the kilometres reads as 0, as the sums count it.
struct HealthDay {
    QDate date;
    qint64 steps = 0;
    qint64 targetSteps = 0;
    Decimal4 km;
    std::optional<Decimal4> weight;
    std::optional<Decimal4> bmi;
    std::optional<Decimal4> bfp;
    QString memo;
};

struct RoutePoint {
    QString name;
    Decimal4 distance;  // km from the start
};
