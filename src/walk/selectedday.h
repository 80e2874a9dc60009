#pragma once

#include <QDate>
#include <QString>

// The texts derived from a selected day, computed before any of them is shown so that a
// failure leaves the previous day's texts whole.
struct DayTexts {
    QString dateText;  // edtInputdate
    QString youbi;     // edtInputYoubi
    QString age;       // edtAge
    QString dateInt;   // edtInputDateInt
    QString ym;        // edtInputYM
};

// Throws AppError when the birthday text does not convert.
DayTexts deriveDayTexts(const QDate& day, const QString& birthdayText);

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

// A day is locked when its record belongs to another challenge; a flag is on only when its
// text is exactly "1".
InputLockState inputLockState(const QString& recordChaCount, const QString& profileChaCount,
                              const QString& useWeight, const QString& useBfp);
