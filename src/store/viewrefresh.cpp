/*
 * Marks the store's queries stale after a change and re-runs at once those that are on view, while
 * the rest stay stale until reopenShownViews finds them shown, which spares work for hidden pages.
 */
#include "store/viewrefresh.h"

#include "store/recordstore.h"

namespace {
void refresh(QueryResult& query, const Params& params, bool thenLast) {
    query.markStale(params, thenLast);
    if (query.onView()) query.reopenIfStale();
}
}  // namespace

void refreshAllViews(RecordStore& store, int chaCount) {
    refresh(store.history(), {}, true);
    refresh(store.currentChallenge(), store.currentChallengeParams(chaCount), false);
    refresh(store.months(), {}, false);
    refresh(store.bestDays(), {}, false);
    refresh(store.worstDays(), {}, false);
    refresh(store.challenges(), {}, true);
}

void refreshCurrentChallenge(RecordStore& store, int chaCount) {
    refresh(store.currentChallenge(), store.currentChallengeParams(chaCount), false);
}

std::vector<QueryResult*> displayQueries(RecordStore& store) {
    return {&store.history(),  &store.currentChallenge(), &store.months(),
            &store.bestDays(), &store.worstDays(),        &store.challenges()};
}

void reopenShownViews(RecordStore& store) {
    std::vector<QueryResult*> deferred = displayQueries(store);
    // displayQueries leaves the usage log out, so it is added here; it is re-opened only if it was
    // marked stale elsewhere.
    deferred.push_back(&store.usageLog());
    for (QueryResult* query : deferred)
        if (query->isStale() && query->onView()) query->reopenIfStale();
}
