/*
 * Keeps the display queries in step with the records while re-reading as little as possible.
 * RecordViews::follow turns a store change into a full or a group-wise refresh; each refresh marks
 * its query stale and re-opens it at once only if it is on view. The others stay stale until
 * reopenShownViews finds them on view.
 */
#include "models/viewrefresh.h"

#include "store/namedqueries.h"
#include "store/recordstore.h"

namespace {
void showIfOnView(QueryResult& query) {
    if (query.onView()) query.reopenIfStale();
}

// The mark comes first because reopenIfStale takes no arguments: parameters and final position
// have to be left with the query, perhaps for much later.
void refresh(QueryResult& query, const Params& params, bool thenLast) {
    query.markStale(params, thenLast);
    showIfOnView(query);
}

// Turns month and week texts or challenge numbers alike into the QVariant keys the query takes.
template <typename Key>
void refreshGroups(QueryResult& query, const std::vector<Key>& keys, bool thenLast) {
    query.markGroupsChanged(std::vector<QVariant>(keys.begin(), keys.end()), thenLast);
    showIfOnView(query);
}
}  // namespace

// The touched groups narrow just the months, weeks and challenges; the other four queries are
// re-read whole either way.
void refreshAllViews(RecordStore& store, int chaCount,
                     const std::optional<TouchedGroups>& touched) {
    refresh(store.history(), {}, true);
    refresh(store.currentChallenge(), store.currentChallengeParams(chaCount), false);
    if (touched)
        refreshGroups(store.months(), touched->months, false);
    else
        refresh(store.months(), {}, false);
    if (touched)
        refreshGroups(store.weeks(), touched->weeks, false);
    else
        refresh(store.weeks(), {}, false);
    refresh(store.bestDays(), {}, false);
    refresh(store.worstDays(), {}, false);
    if (touched)
        refreshGroups(store.challenges(), touched->challenges, true);
    else
        refresh(store.challenges(), {}, true);
}

void refreshCurrentChallenge(RecordStore& store, int chaCount) {
    refresh(store.currentChallenge(), store.currentChallengeParams(chaCount), false);
}

// The pointers refer to queries held by the store, so they must not outlive it.
std::vector<QueryResult*> displayQueries(RecordStore& store) {
    return {&store.history(),   &store.currentChallenge(), &store.months(), &store.bestDays(),
            &store.worstDays(), &store.challenges(),       &store.weeks()};
}

// The usage log is not among the display queries but can be stale in the same way, so it is added
// at the end.
void reopenShownViews(RecordStore& store) {
    std::vector<QueryResult*> deferred = displayQueries(store);
    deferred.push_back(&store.usageLog());
    for (QueryResult* query : deferred)
        if (query->isStale() && query->onView()) query->reopenIfStale();
}

RecordViews::RecordViews(RecordStore& store) : QObject(&store), store_(store) {
    connect(&store, &RecordStore::changed, this, &RecordViews::follow);
}

void RecordViews::showAll() { refreshAllViews(store_, store_.currentProfile().chaCount); }

void RecordViews::follow(const RecordChange& change) {
    // Another file in place: the window starts on it again, which shows everything.
    if (change.wholeFile) return;
    // A change of many days names no groups here, so everything is read again.
    if (change.manyDays) {
        showAll();
    } else if (!change.days.empty()) {
        TouchedGroups touched{change.months, change.challenges, {}};
        // Days of the same week add the same key more than once.
        for (const QDate& day : change.days) touched.weeks.push_back(queries::weekOf(day));
        refreshAllViews(store_, store_.currentProfile().chaCount, touched);
    }
    // Runs after either branch above, so the current challenge ends up on the one moved to.
    if (change.challengeMoved) refreshCurrentChallenge(store_, change.challengeMoved->to);
}
