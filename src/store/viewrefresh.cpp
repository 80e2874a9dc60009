#include "store/viewrefresh.h"

#include "store/recordstore.h"

void refreshAllViews(RecordStore& store, int chaCount) {
    store.history().open();
    store.history().last();
    store.openCurrentChallenge(chaCount);
    store.months().open();
    store.bestDays().open();
    store.worstDays().open();
    store.challenges().open();
    store.challenges().last();
}
