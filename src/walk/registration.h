#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

#include "core/records.h"

// The texts a registration takes from the window: the day's four input boxes and the profile
// editors whose values go into the record (while the profile is edited, the texts edited).
struct DayEntryTexts {
    QString footstep;
    QString weight;
    QString bfp;
    QString diary;
    QString targetFootstep;
    QString pace;
    QString heigh;
};

// The same as values; weight and body fat only where the profile records them.
struct DayEntry {
    int footstep = 0;
    std::optional<Decimal4> weight;
    std::optional<Decimal4> bfp;
    QString diary;
    int targetFootstep = 0;
    int pace = 0;
    Decimal4 heigh;
};

// What the boxes come to: a message for the message box when a required box is empty (nothing
// converted then), or else the values.
struct ParsedDayEntry {
    std::optional<QString> message;
    DayEntry entry;
};

// Checks the required boxes, then converts the texts in the order steps, target, stride,
// height, weight, body fat. Throws AppError at the first text that does not convert or value
// that cannot be negative and is.
ParsedDayEntry parseDayEntry(const DayEntryTexts& texts, bool useWeight, bool useBfp);

// What a registration comes to: the record to store and whether it replaces the stored one.
struct RegistrationPlan {
    bool update = false;
    WalkRecordWrite record;
};

// Computes every value of the day's record before anything is written: a day with a stored
// record is updated, another gets a new record of the profile's challenge. Throws AppError
// where a value cannot be computed or stored.
RegistrationPlan planRegistration(const DayEntry& entry, const QDate& day, const Profile& profile,
                                  const std::optional<DayRecord>& stored, const QDateTime& now);
