#include "walk/progress.h"

namespace progress {

int nextPointRow(const std::vector<Decimal4>& distances, Decimal4 walkedKm) {
    const int last = static_cast<int>(distances.size()) - 1;
    int row = 0;
    while (row < last && walkedKm > distances[row]) ++row;
    return row;
}

}  // namespace progress
