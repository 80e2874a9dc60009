#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "core/records.h"

// The texts shown for a selected day, computed before any of them is shown so that a failure
// leaves the previous day's texts whole.
struct DayTexts {
    QString dateText;  // edtInputdate
    QString youbi;     // edtInputYoubi
    QString age;       // edtAge
    QString dateInt;   // edtInputDateInt
    QString ym;        // edtInputYM
};

// The day key: year × 10000 + month × 100 + day.
int dateKeyOf(const QDate& day);
// Whole years from the birthday to the day. Throws AppError, as converting an empty date text
// does, when the profile holds no birthday.
int ageOn(const std::optional<QDate>& birthday, const QDate& day);
// Throws AppError as ageOn does.
DayTexts deriveDayTexts(const QDate& day, const std::optional<QDate>& birthday);

// Whether the day's inputs may be changed, and how the weight and body-fat boxes look.
struct InputLockState {
    bool locked = false;
    bool weightEnabled = false;
    bool bfpEnabled = false;
    bool weightEditableColour = false;
    bool bfpEditableColour = false;
    // Steps, memo and the register button.
    bool dayInputsEnabled() const { return !locked; }
};

// A day is locked when its record belongs to another challenge than the profile's.
InputLockState inputLockState(const std::optional<qint64>& recordChallenge, int profileChallenge,
                              bool useWeight, bool useBfp);
