#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "store/recordstore.h"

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

// The first emptiness message that applies, if any. Converts the recording flags, so an empty
// flag throws AppError.
std::optional<QString> registrationEmptinessMessage(const RegistrationInputs& in);

// Update when the loaded record is the selected day's.
bool registrationUpdatesRecord(const RegistrationInputs& in);

// Converts and computes every value of the record before anything is written.
WalkRecordWrite buildWalkRecord(const RegistrationInputs& in);
