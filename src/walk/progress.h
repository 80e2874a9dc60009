#pragma once

#include <QString>
#include <vector>

#include "core/decimal4.h"
#include "core/records.h"
#include "walk/computations.h"

namespace progress {

// Fixed texts of the route.
inline const QString kStartName = QStringLiteral("東京IC");
inline const QString kGoalName = QStringLiteral("西宮IC");
inline constexpr Decimal4 kRouteLength = Decimal4::fromCount(walkcalc::kRouteLengthCount);

// The row of the next route point: the first row whose distance is not below the walked
// kilometres, or the last row. Searching from the first row every time keeps the answer right
// after a correction lowers the walked kilometres.
int nextPointRow(const std::vector<Decimal4>& distances, Decimal4 walkedKm);

// What the progress update reads: the current challenge's sums, the stride and the route.
struct ProgressInputs {
    ChallengeTotals totals;
    int stride = 0;
    std::vector<RoutePoint> route;
    bool afterRegistration = false;
};

// Where the walker stands.
struct Progress {
    qint64 walkedSteps = 0;
    Decimal4 walkedKm;   // the route length after the goal snap
    Decimal4 restSteps;  // exact; shown and judged rounded to whole steps; 0 past the goal
    Decimal4 restKm;     // 0 past the goal
    Decimal4 percent;
    bool goalReached = false;
    bool beyondGoal = false;  // the next point is the goal itself, the cursor on the last row
    int nextRow = 0;          // the route row of the next point
    QString nextPoint;        // its name
    Decimal4 nextPointKm;     // kilometres to it; 0 beyond the goal
};

// The progress update's steps in their order: sums, remaining steps and kilometres, the
// percentage, the goal snap right after a registration, the goal state and the next point; what
// remains is then never below 0.
// Throws AppError where a value cannot be formed (a stride of 0, sums beyond any entry).
Progress updateProgress(const ProgressInputs& in);

// The boxes' text forms.
struct ProgressTexts {
    QString nowFootstepSum;
    QString nowKmSum;
    QString restFootstep;
    QString restKm;
    QString progressRate;
    QString nextStn;
    QString nextStnKm;
};
ProgressTexts progressTexts(const Progress& p);

// A challenge with nothing walked yet: the whole route to go, the first point next.
Progress atStart(const std::vector<RoutePoint>& route);

// What the next challenge shows: nothing walked, the whole route to go, the first point next.
ProgressTexts startOfChallenge(const std::optional<Decimal4>& wholeRouteSteps,
                               const std::vector<RoutePoint>& route);

}  // namespace progress
