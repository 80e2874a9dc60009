#include "walk/progress.h"

#include "store/apperror.h"
#include "store/conversions.h"
#include "walk/computations.h"

namespace progress {

int nextPointRow(const std::vector<Decimal4>& distances, Decimal4 walkedKm) {
    const int last = static_cast<int>(distances.size()) - 1;
    int row = 0;
    while (row < last && walkedKm > distances[row]) ++row;
    return row;
}

ProgressTexts updateProgress(const ProgressInputs& in) {
    if (in.distances.empty()) throw AppError(QStringLiteral("経路の地点がありません"));
    ProgressTexts p;
    // 1. Sums of the current challenge; a challenge without records has walked nothing.
    p.nowFootstepSum = in.stepSum.isEmpty() ? QStringLiteral("0") : in.stepSum;
    p.nowKmSum = in.stepSum.isEmpty() ? QStringLiteral("0") : in.kmSum;
    // 2. Remaining steps.
    p.restFootstep =
        walkcalc::remainingSteps(conv::toInt(in.stride), conv::toDecimal4(p.nowFootstepSum))
            .toWholeText();
    // 3. Remaining kilometres.
    const Decimal4 length = conv::toDecimal4(in.routeLength);
    const Decimal4 walked = conv::toDecimal4(p.nowKmSum);
    p.restKm = (length - walked).toText();
    // 4. Percentage of the route.
    p.progressRate = walkcalc::progressPercent(walked, length).toGroupedText2();
    // 5. Goal snap, only right after a registration.
    if (in.afterRegistration && conv::toInt(p.restFootstep) == 0) {
        p.restKm = QStringLiteral("0");
        p.progressRate = QStringLiteral("100.00");
        p.nowKmSum = length.toText();
    }
    // 6. Goal state.
    p.goalReached = conv::toDecimal4(p.restFootstep) <= Decimal4();
    // 7. Next point.
    p.reachedKm = conv::toDecimal4(p.nowKmSum);
    if (p.reachedKm > length) {
        p.beyondGoal = true;
        p.nextRow = static_cast<int>(in.distances.size()) - 1;
        p.nextStnKm = (length - p.reachedKm).toText();
    } else {
        p.nextRow = nextPointRow(in.distances, p.reachedKm);
        p.nextStnKm = (in.distances[static_cast<std::size_t>(p.nextRow)] - p.reachedKm).toText();
    }
    return p;
}

ChallengeStartTexts startOfChallenge(const QString& wholeRouteSteps, const QString& routeLength) {
    return {QStringLiteral("0"), QStringLiteral("0"), wholeRouteSteps, routeLength,
            QStringLiteral("0")};
}

}  // namespace progress
