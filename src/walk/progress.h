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

// What the progress update reads: the current challenge's sums as the sums query gives them
// (empty when the challenge has no record), the stride and route-length texts as their boxes
// show them, and the route points' distances in route order.
struct ProgressInputs {
    QString stepSum;
    QString kmSum;
    QString stride;
    QString routeLength;
    std::vector<Decimal4> distances;
    bool afterRegistration = false;
};

// What it shows, in the boxes' text forms, and where the route cursor goes.
struct ProgressTexts {
    QString nowFootstepSum;
    QString nowKmSum;
    QString restFootstep;
    QString restKm;
    QString progressRate;
    bool goalReached = false;
    bool beyondGoal = false;  // the next point is the goal itself, the cursor on the last row
    int nextRow = 0;          // the route row of the next point
    QString nextStnKm;
    Decimal4 reachedKm;  // what the route chart marks as passed
};

// The progress update's steps in their order: sums, remaining steps and kilometres, the
// percentage, the goal snap right after a registration, the goal state and the next point.
// Throws AppError where a text does not convert.
ProgressTexts updateProgress(const ProgressInputs& in);

// The displays the next challenge resets: nothing walked, the whole route to go.
struct ChallengeStartTexts {
    QString nowFootstepSum;
    QString nowKmSum;
    QString restFootstep;
    QString restKm;
    QString progressRate;
};
ChallengeStartTexts startOfChallenge(const QString& wholeRouteSteps, const QString& routeLength);

}  // namespace progress
