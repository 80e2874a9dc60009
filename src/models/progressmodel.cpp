/*
 * Turns changes announced by the store into a WalkShown and emits it. follow chooses between show,
 * which computes the position from the recorded totals, and showBegun, which places the walker at
 * the start. Both read the profile and route afresh, move the store's route cursor and route
 * progress, and emit last, so receivers find the store already in step.
 */
#include "models/progressmodel.h"

#include "store/recordstore.h"

// Being the store's child, the model is deleted along with it.
ProgressModel::ProgressModel(RecordStore& store, std::function<QDate()> today)
    : QObject(&store), store_(store), today_(std::move(today)) {
    connect(&store, &RecordStore::changed, this, &ProgressModel::follow);
}

// One change can both touch days and move the challenge; shown is then emitted twice, and the
// challenge's new position comes last.
void ProgressModel::follow(const RecordChange& change) {
    if (change.wholeFile) return;  // the window starts on the new file, which shows it all
    if (change.touchesDays()) show(true, change.strideUsed);
    if (change.challengeMoved) {
        if (change.challengeMoved->to > change.challengeMoved->from)
            showBegun(change.challengeMoved->to);
        else
            show(true);  // back to where the goal was reached, as it was shown then
    }
}

void ProgressModel::show(bool afterRegistration, std::optional<int> stride) {
    const Profile profile = store_.currentProfile();
    WalkShown walk;
    walk.challenge = profile.chaCount;
    // A given stride replaces the profile's for this showing alone; the profile is not changed.
    walk.stride = stride.value_or(profile.pace);
    walk.today = today_();
    walk.progress = progress::updateProgress({store_.challengeTotals(walk.challenge), walk.stride,
                                              store_.routePoints(), afterRegistration});
    walk.texts = progress::progressTexts(walk.progress);
    store_.moveRouteCursor(walk.progress.nextRow);
    store_.openRouteProgress(walk.progress.walkedKm);
    walk.forecast = forecast::forecastOf(
        walk.progress, store_.paceRecords(walk.challenge, walk.today, forecast::kPaceDays),
        walk.today);
    emit shown(walk);
}

// Takes the challenge from the caller and uses no totals: the position comes from the route's
// start alone.
void ProgressModel::showBegun(int challenge) {
    const Profile profile = store_.currentProfile();
    const std::vector<RoutePoint> route = store_.routePoints();
    WalkShown walk;
    walk.challenge = challenge;
    walk.stride = profile.pace;
    walk.today = today_();
    walk.challengeBegun = true;
    walk.texts = progress::startOfChallenge(profile.challengeFootstep, route);
    walk.progress = progress::atStart(route);
    store_.moveRouteCursor(0);
    store_.openRouteProgress(Decimal4());
    walk.forecast = forecast::forecastOf(
        walk.progress, store_.paceRecords(challenge, walk.today, forecast::kPaceDays), walk.today);
    emit shown(walk);
}
