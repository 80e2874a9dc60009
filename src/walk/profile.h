#pragma once

#include <QDateTime>
#include <QString>

#include "core/records.h"

// What a profile save reads: the editors' texts and the two check boxes.
struct ProfileInputs {
    QString name;
    QString year;
    QString month;
    QString day;
    QString heigh;
    QString weight;
    QString pace;
    QString targetFootstep;
    bool useWeight = false;
    bool useBfp = false;
    QDateTime now;
};

// Converts every value and derives the daily target distance and the whole-route steps,
// in the order of the save; throws AppError at the first value that does not convert.
ProfileWrite profileToSave(const ProfileInputs& in);
