#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

#include "store/decimal4.h"

// A spreadsheet's cells as people and programs write them: full-width digits, units, thousands
// separators, Japanese dates, times after the date, milliseconds since the epoch.
namespace imports {

struct CellDay {
    QDate day;
    QTime at;  // invalid where the cell gives no time
};

// 2026/11/03, 2026-11-04, 2026/1/5, 2026.11.04, 2026年11月2日, each optionally followed by a time
// ("2026-11-04 07:30", "2026-11-04T07:30:00+09:00": the day as written); a number of 13 digits
// (milliseconds) or 10 digits (seconds) since the epoch: a UTC midnight is that day, any other
// moment the local day it falls on.
std::optional<CellDay> readCellDay(const QString& text);

// Whole steps: "8200", "8,200", "８２００", "8200歩", "8200.0". Nothing when not such a count.
std::optional<qint64> readCellSteps(const QString& text);

enum class Quantity { Weight, BodyFat };
// A weight in kg ("62.0", "62.0kg", "136.7 lb" converted) or a body fat percentage ("23.0",
// "23.0%"), to four decimals rounded half to even. decimalComma: "62,5" is 62.5 (a file whose
// values are not separated by commas). Nothing when not such a value.
std::optional<Decimal4> readCellQuantity(const QString& text, Quantity quantity, bool decimalComma);

}  // namespace imports
