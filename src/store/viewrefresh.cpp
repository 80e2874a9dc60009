#include "store/viewrefresh.h"

#include "store/recordstore.h"

void refreshAllViews(RecordStore& store, int chaCount) {
    store.qryqvrecordSort().open();
    store.qryqvrecordSort().last();
    store.qryNowChaSort().open({Param(QStringLiteral("cha_count"), chaCount)});
    store.qryYMsort().open();
    store.qryFootstepBest().open();
    store.qryFootstepWorst().open();
    store.qryChallengeRecord().open();
    store.qryChallengeRecord().last();
}
