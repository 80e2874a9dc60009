#include "walk/progress.h"

#include <algorithm>
#include <limits>

#include "core/apperror.h"
#include "walk/computations.h"

namespace progress {

// A point reached exactly still counts as next: with distances 0, 10 and 25 and 10 km walked, row
// 0 is passed, 10 > 10 fails and row 1 is returned. An empty list gives 0, which is no valid row.
int nextPointRow(const std::vector<Decimal4>& distances, Decimal4 walkedKm) {
    const int last = static_cast<int>(distances.size()) - 1;
    int row = 0;
    while (row < last && walkedKm > distances[static_cast<std::size_t>(row)]) ++row;
    return row;
}

namespace {
// The walked steps as a Decimal4; a sum no entry could reach fails as its text would.
Decimal4 stepsAsDecimal(qint64 steps) {
    // A Decimal4 holds its value multiplied by kScale, so a whole number beyond this bound would
    // overflow in the conversion.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / Decimal4::kScale;
    if (steps > kLimit || steps < -kLimit) throw errors::notDecimal(QString::number(steps));
    return Decimal4::fromInteger(steps);
}
}  // namespace

Progress updateProgress(const ProgressInputs& in) {
    if (in.route.empty()) throw AppError(QStringLiteral("経路の地点がありません"));
    Progress p;
    // 1. Sums of the current challenge; a challenge without records has walked nothing.
    if (in.totals.steps) {
        p.walkedSteps = *in.totals.steps;
        if (!in.totals.km) throw errors::notDecimal({});
        p.walkedKm = *in.totals.km;
    }
    // 2. Remaining steps.
    p.restSteps = walkcalc::remainingSteps(Stride(in.stride), stepsAsDecimal(p.walkedSteps));
    const qint64 restWhole = divideRoundHalfEven(p.restSteps.count(), Decimal4::kScale);
    // 3. Remaining kilometres.
    p.restKm = kRouteLength - p.walkedKm;
    // 4. Percentage of the route.
    p.percent = walkcalc::progressPercent(Kilometres(p.walkedKm), Kilometres(kRouteLength)).value;
    // 5. Goal snap, only right after a registration.
    if (in.afterRegistration && restWhole == 0) {
        p.restKm = Decimal4();
        p.percent = Decimal4::fromInteger(100);
        p.walkedKm = kRouteLength;
    }
    // 6. Goal state: the remaining steps as shown, whole.
    p.goalReached = restWhole <= 0;
    // 7. Next point.
    if (p.walkedKm > kRouteLength) {
        p.beyondGoal = true;
        p.nextRow = static_cast<int>(in.route.size()) - 1;
        p.nextPoint = kGoalName;
        p.nextPointKm = kRouteLength - p.walkedKm;
    } else {
        std::vector<Decimal4> distances;
        for (const RoutePoint& point : in.route) distances.push_back(point.distance);
        p.nextRow = nextPointRow(distances, p.walkedKm);
        const RoutePoint& next = in.route[static_cast<std::size_t>(p.nextRow)];
        p.nextPoint = next.name;
        p.nextPointKm = next.distance - p.walkedKm;
    }
    // 8. What is still to go is never below nothing: past the goal there is none left.
    for (Decimal4* toGo : {&p.restSteps, &p.restKm, &p.nextPointKm})
        *toGo = std::max(*toGo, Decimal4());
    return p;
}

ProgressTexts progressTexts(const Progress& p) {
    return {QString::number(p.walkedSteps), p.walkedKm.toText(),
            p.restSteps.toWholeText(),      p.restKm.toText(),
            p.percent.toGroupedText2(),     p.nextPoint,
            p.nextPointKm.toText()};
}

Progress atStart(const std::vector<RoutePoint>& route) {
    Progress p;
    p.restKm = kRouteLength;
    if (!route.empty()) {
        p.nextPoint = route.front().name;
        p.nextPointKm = route.front().distance;
    }
    return p;
}

ProgressTexts startOfChallenge(const std::optional<Decimal4>& wholeRouteSteps,
                               const std::vector<RoutePoint>& route) {
    const Progress p = atStart(route);
    // An unknown step count or an empty route leaves its box blank here, where a zero would read
    // as a real figure.
    return {QStringLiteral("0"),
            QStringLiteral("0"),
            wholeRouteSteps ? wholeRouteSteps->toText() : QString(),
            p.restKm.toText(),
            QStringLiteral("0"),
            p.nextPoint,
            route.empty() ? QString() : p.nextPointKm.toText()};
}

}  // namespace progress
