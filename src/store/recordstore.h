#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "store/database.h"
#include "store/queryresult.h"
#include "store/records.h"

// The database file with its tables and the queries over them, as the window uses them.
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
    // Puts a checked file in place of the database file and reads the tables again; the
    // queries read the new file when next opened.
    void replaceDatabase(const QString& preparedPath);
    // Throws AppError naming the profile table when it holds no row.
    void requireProfileRow() const;
    ~RecordStore() override;

    Database& database() { return *db_; }

    // Tables, each with its current row (the original window's names in the comments).
    QueryResult& usageLog() { return *usageLog_; }  // tblProgSCount
    QueryResult& route() { return *route_; }        // tblRailroad
    QueryResult& profile() { return *profile_; }    // tblBasic: the single profile row
    // The route points' distances from the start, in route order.
    std::vector<Decimal4> routeDistances() const;

    // Queries of the window. Those that take a parameter are opened through their opener;
    // the others are opened as they are, by refresh all views.
    QueryResult& dayRecord() { return *dayRecord_; }                // qryInputDate
    QueryResult& history() { return *history_; }                    // qryqvrecordSort
    QueryResult& currentChallenge() { return *currentChallenge_; }  // qryNowChaSort
    QueryResult& months() { return *months_; }                      // qryYMsort
    QueryResult& bestDays() { return *best_; }                      // qryFootstepBest
    QueryResult& worstDays() { return *worst_; }                    // qryFootstepWorst
    QueryResult& challenges() { return *challenges_; }              // qryChallengeRecord
    QueryResult& challengeSums() { return *sums_; }                 // qryNowSum
    QueryResult& routeProgress() { return *routeProgress_; }        // qryStnNavi

    void openDayRecord(int dateKey);
    Params currentChallengeParams(int challenge) const;
    void openChallengeSums(int challenge);
    void openRouteProgress(Decimal4 walkedKm);

    // Appends the run's usage-log row and returns its id; the usage log moves to its last row.
    qint64 appendRunStart(const QDateTime& start);
    // Completes the run's row; the usage log moves to its last row.
    void completeRun(qint64 rowId, const QDateTime& end, qint64 lengthSeconds);

    // Stores a day's record in one transaction: all of it or nothing.
    void insertWalkRecord(const WalkRecordWrite& record);
    void updateWalkRecord(const WalkRecordWrite& record);
    // Stores many days in one transaction. progress(done) false cancels: nothing is written.
    // Returns false when cancelled.
    bool storeWalkRecords(const std::vector<WalkRecordChange>& changes,
                          const std::function<bool(int done)>& progress = {});
    // Every stored day by its day key, read in one pass.
    std::map<int, StoredDay> storedDays();

    // Saves the profile row in one transaction and reloads it.
    void saveProfile(const ProfileWrite& profile);
    void setChallengeCount(int chaCount);

  private:
    QueryResult* make(const NamedQuery& query);
    void writeInsert(const WalkRecordWrite& record);
    void writeUpdate(const WalkRecordWrite& record);
    qint64 profileRowId() const;

    std::unique_ptr<Database> db_;
    QueryResult* usageLog_ = nullptr;
    QueryResult* route_ = nullptr;
    QueryResult* profile_ = nullptr;
    QueryResult* dayRecord_ = nullptr;
    QueryResult* history_ = nullptr;
    QueryResult* currentChallenge_ = nullptr;
    QueryResult* months_ = nullptr;
    QueryResult* best_ = nullptr;
    QueryResult* worst_ = nullptr;
    QueryResult* challenges_ = nullptr;
    QueryResult* sums_ = nullptr;
    QueryResult* routeProgress_ = nullptr;
};

// Adds the single profile row to a new database file (the set-up tool).
void insertProfile(Database& db, const ProfileWrite& profile, int chaCount);
