#pragma once

#include <QString>
#include <vector>

#include "store/decimal4.h"

namespace progress {

// Fixed texts of the route.
inline const QString kStartName = QStringLiteral("東京IC");
inline const QString kGoalName = QStringLiteral("西宮IC");
inline const QString kRouteLengthText = QStringLiteral("536");

// The row of the next route point: the first row whose distance is not below the walked
// kilometres, or the last row. Searching from the first row every time keeps the answer right
// after a correction lowers the walked kilometres.
int nextPointRow(const std::vector<Decimal4>& distances, Decimal4 walkedKm);

}  // namespace progress
