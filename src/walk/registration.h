#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "store/records.h"

// What a registration reads: the day's input boxes, the selected day's texts, the profile's
// texts (as its boxes show them) and the loaded record's key.
struct RegistrationInputs {
    QString footstep;
    QString weight;
    QString bfp;
    QString diary;

    QString dateText;
    QString youbi;
    QString age;
    QString dateInt;
    QString ym;

    QString profileChaCount;
    QString useWeight;
    QString useBfp;
    QString targetFootstep;
    QString pace;
    QString heigh;

    QString loadedDateInt;  // empty when the day has no record
    QDateTime now;
};

// What a press of the register button comes to: a message for the message box when a required
// box is empty, or else the record to store and whether it replaces the loaded one.
struct RegistrationPlan {
    std::optional<QString> message;
    bool update = false;
    WalkRecordWrite record;
};

// Checks the boxes, converts the recording flags once, decides insert or update once, and
// converts and computes every value of the record before anything is written. Throws AppError
// at the first text that does not convert or value that cannot be stored.
RegistrationPlan planRegistration(const RegistrationInputs& in);
