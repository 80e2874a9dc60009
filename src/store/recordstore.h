#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/records.h"
#include "store/database.h"
#include "store/queryresult.h"
#include "store/recordchange.h"

// The database file with its tables and the queries over them, as the window uses them. Every
// write commits in one transaction and then says what it changed (changed): views follow that,
// and no writer refreshes them.
class RecordStore : public QObject {
    Q_OBJECT
  public:
    // Opens <folder>/qvzelta.nx1 and its tables in the order usage log, route, walk records,
    // profile. Throws AppError when the file or a table cannot be opened.
    explicit RecordStore(const QString& folder, QObject* parent = nullptr);
    // The same for a database file of any name (--database).
    struct File {
        QString path;
    };
    explicit RecordStore(const File& file, QObject* parent = nullptr);
    // Over a database already open (one read in place: Database::openReading).
    explicit RecordStore(std::unique_ptr<Database> db, QObject* parent = nullptr);
    // Puts a checked file in place of the database file and reads the tables again; the
    // queries read the new file when next opened.
    void replaceDatabase(const QString& preparedPath);
    bool hasProfileRow() const;
    // Throws AppError naming the profile table when it holds no row.
    void requireProfileRow() const;
    ~RecordStore() override;

    Database& database() { return *db_; }

    // Tables, each with its current row (the original window's names in the comments).
    QueryResult& usageLog() { return *usageLog_; }  // tblProgSCount
    QueryResult& route() { return *route_; }        // tblRailroad
    QueryResult& profile() { return *profile_; }    // tblBasic: the single profile row
    // The route's points in route order.
    std::vector<RoutePoint> routePoints() const;
    // Moves the route cursor (the row the route grid marks and its boxes show), clamped.
    void moveRouteCursor(int row);

    // The profile row. Throws AppError with the conversion message of the empty text when a
    // value every computation needs (challenge, stride, target, height) is missing.
    Profile currentProfile() const;
    // Opens the day's record (its boxes follow) and returns it; nothing when the day has none.
    std::optional<DayRecord> loadDay(int dateKey);
    // Opens the sums of the challenge (qryNowSum) and returns them.
    ChallengeTotals challengeTotals(int challenge);

    // Queries of the window. Those that take a parameter are opened through their opener;
    // the others are opened as they are, by refresh all views.
    QueryResult& dayRecord() { return *dayRecord_; }                // qryInputDate
    QueryResult& history() { return *history_; }                    // qryqvrecordSort
    QueryResult& currentChallenge() { return *currentChallenge_; }  // qryNowChaSort
    QueryResult& months() { return *months_; }                      // qryYMsort
    QueryResult& weeks() { return *weeks_; }                        // per week, for the charts
    QueryResult& bestDays() { return *best_; }                      // qryFootstepBest
    QueryResult& worstDays() { return *worst_; }                    // qryFootstepWorst
    QueryResult& challenges() { return *challenges_; }              // qryChallengeRecord
    QueryResult& routeProgress() { return *routeProgress_; }        // qryStnNavi

    // Each day of the challenge with its kilometres, in date order; a day whose date or
    // kilometres cannot be read is left out.
    void eachDayOfChallenge(int challenge, const std::function<void(const QDate&, Decimal4)>& day);

    // What the forecast reads of the challenge on the day today (see PaceRecords).
    PaceRecords paceRecords(int challenge, const QDate& today, int windowDays);

    // The recorded days from first to last, both included, in date order. A row whose date
    // cannot be read is left out.
    std::vector<HealthDay> healthDays(const QDate& first, const QDate& last);
    // The parameters of queries::periodDays() for those days.
    static Params periodParams(const QDate& first, const QDate& last);

    Params currentChallengeParams(int challenge) const;
    void openRouteProgress(Decimal4 walkedKm);

    // Appends the run's usage-log row and returns its id; the usage log moves to its last row.
    qint64 appendRunStart(const QDateTime& start);
    // Completes the run's row; the usage log moves to its last row.
    void completeRun(qint64 rowId, const QDateTime& end, qint64 lengthSeconds);

    // Stores a day's record in one transaction, added or replacing its day's (all of it or
    // nothing), and returns the day's row before and after. strideUsed: see RecordChange.
    RowChange writeWalkRecord(const WalkRecordChange& change,
                              std::optional<int> strideUsed = std::nullopt);
    void insertWalkRecord(const WalkRecordWrite& record) { writeWalkRecord({false, record}); }
    void updateWalkRecord(const WalkRecordWrite& record) { writeWalkRecord({true, record}); }
    // Puts a day's row back exactly as it was, or leaves the day without one, in one transaction.
    void putWalkRow(int dateKey, const std::optional<StoredRowValues>& row);
    // The day of a walk record's rows, as they hold it.
    static std::optional<QDate> dayOf(const RowChange& rows);
    // Says many days changed at once: an import's, stored on a connection of its own, or an undo
    // of one.
    void announceManyDays();
    // Puts many days' rows back, each as before or as after its write, in one transaction;
    // said as a change of many days.
    enum class Side { Before, After };
    void putWalkRows(const std::vector<DayRows>& days, Side side);
    // Every stored day by its day key, read in one pass on a connection of its own (so also
    // from another thread while nothing replaces the file).
    std::map<int, StoredDay> storedDays() const;

    // Saves the profile row in one transaction and reloads it; its row before and after.
    RowChange saveProfile(const ProfileWrite& profile);
    RowChange setChallengeCount(int chaCount);
    // Puts the profile row back exactly as it was (its challenge too), in one transaction.
    void putProfileRow(const StoredRowValues& row);

  signals:
    // After every commit that changed the records, the profile or the file: what it changed.
    void changed(const RecordChange& change);

  private:
    StoredRowValues profileRowStored();
    // The day's months and challenges before and after, from its rows.
    static RecordChange dayChange(const RowChange& rows);
    // Reads the profile again and says what a change of its row did.
    void announceProfile(const StoredRowValues& before, const StoredRowValues& after);
    std::unique_ptr<QueryResult> make(const NamedQuery& query);
    // Every result, in the order they are made.
    std::vector<QueryResult*> results() const;
    qint64 profileRowId() const;
    Profile readProfile() const;

    // The database first: the results refer to it and so go before it.
    std::unique_ptr<Database> db_;
    std::unique_ptr<QueryResult> usageLog_;
    std::unique_ptr<QueryResult> route_;
    std::unique_ptr<QueryResult> profile_;
    std::unique_ptr<QueryResult> dayRecord_;
    std::unique_ptr<QueryResult> history_;
    std::unique_ptr<QueryResult> currentChallenge_;
    std::unique_ptr<QueryResult> months_;
    std::unique_ptr<QueryResult> weeks_;
    std::unique_ptr<QueryResult> best_;
    std::unique_ptr<QueryResult> worst_;
    std::unique_ptr<QueryResult> challenges_;
    std::unique_ptr<QueryResult> sums_;
    std::unique_ptr<QueryResult> routeProgress_;
    mutable std::optional<Profile> profileRead_;  // the profile row as values, once read
};

// Stores many days in one transaction on the given connection; progress(done) false cancels:
// nothing is written then. Returns false when cancelled. rows: where each day's row before and
// after is kept, for an undo.
bool storeWalkRecords(Database& db, const std::vector<WalkRecordChange>& changes,
                      const std::function<bool(int done)>& progress = {},
                      std::vector<DayRows>* rows = nullptr);

// Adds the single profile row to a new database file (the set-up tool).
void insertProfile(Database& db, const ProfileWrite& profile, int chaCount);
