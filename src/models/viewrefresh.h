#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class QueryResult;
class RecordStore;
struct RecordChange;

// The months and challenges whose records a write changed: their rows are read again alone.
struct TouchedGroups {
    std::vector<QString> months;  // yyyy/MM
    std::vector<int> challenges;
    std::vector<QString> weeks;  // queries::weekOf
};

// Re-opens the six display queries in their fixed order (the weeks beside the months) and leaves
// the history and the challenges on their last rows. The grids and charts follow their queries by
// themselves. A query none of whose views is on view is only marked stale, and re-opened when its
// page is shown (reopenShownViews): a registration on the data-entry page then costs the same
// whatever the number of records. With the groups a write touched, the months and the challenges
// re-read only those.
void refreshAllViews(RecordStore& store, int chaCount,
                     const std::optional<TouchedGroups>& touched = std::nullopt);

// Re-opens the current challenge's records, as the next challenge does, or marks them stale.
void refreshCurrentChallenge(RecordStore& store, int chaCount);

// The six display queries in their fixed order, then the weeks the charts may show.
std::vector<QueryResult*> displayQueries(RecordStore& store);

// Re-opens, in their fixed order, the stale display queries that a view now on view shows.
void reopenShownViews(RecordStore& store);

// The one subscriber that re-opens the display queries after a change: what the store says it
// changed is read again, in the fixed order, and nothing else. Lives as long as its store.
class RecordViews : public QObject {
    Q_OBJECT
  public:
    explicit RecordViews(RecordStore& store);
    // The display queries as a start shows them: all of them, on the current challenge.
    void showAll();

  private:
    void follow(const RecordChange& change);
    RecordStore& store_;
};
