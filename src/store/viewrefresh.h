#pragma once

class RecordStore;

// Re-opens the six display queries in their fixed order and leaves the history and the
// challenges on their last rows. The grids and charts follow their queries by themselves.
void refreshAllViews(RecordStore& store, int chaCount);
