#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

#include "store/database.h"
#include "store/queryresult.h"

// One walk record as registration writes it. Identity fields are written only on insert.
struct WalkRecordWrite {
    int chaCount = 0;
    QDate date;
    int dateInt = 0;
    QString youbi;
    QString ym;
    int footstep = 0;
    int targetFootstep = 0;
    Decimal4 footstepRate;
    int pace = 0;
    Decimal4 km;
    Decimal4 heigh;
    int age = 0;
    QString diary;
    QDateTime registeredAt;
    // Present only while the profile records them; an update keeps the stored values otherwise.
    std::optional<Decimal4> weight;
    std::optional<Decimal4> bmi;
    std::optional<Decimal4> bfp;
};

struct ProfileWrite {
    QString name;
    QDate birthday;
    Decimal4 heigh;
    Decimal4 weight;
    int pace = 0;
    int targetFootstep = 0;
    QDateTime savedAt;
    Decimal4 targetKm;
    Decimal4 challengeFootstep;
    int useWeight = 0;
    int useBfp = 0;
};

// The database file with its tables and the queries over them, as the window uses them.
class RecordStore : public QObject {
    Q_OBJECT
public:
    // Opens <folder>/qvzelta.nx1 and its tables in the order usage log, route, walk records,
    // profile. Throws AppError when the file or a table cannot be opened.
    explicit RecordStore(const QString& folder, QObject* parent = nullptr);
    // Throws AppError naming the profile table when it holds no row.
    void requireProfileRow() const;
    ~RecordStore() override;

    Database& database() { return *db_; }

    // Tables, each with its current row.
    QueryResult& tblProgSCount() { return *usageLog_; }
    QueryResult& tblRailroad() { return *route_; }
    QueryResult& tblBasic() { return *profile_; }

    // Queries of the window.
    QueryResult& qryInputDate() { return *dayRecord_; }
    QueryResult& qryqvrecordSort() { return *history_; }
    QueryResult& qryNowChaSort() { return *currentChallenge_; }
    QueryResult& qryYMsort() { return *months_; }
    QueryResult& qryFootstepBest() { return *best_; }
    QueryResult& qryFootstepWorst() { return *worst_; }
    QueryResult& qryChallengeRecord() { return *challenges_; }
    QueryResult& qryNowSum() { return *sums_; }
    QueryResult& qryStnNavi() { return *routeProgress_; }

    // Appends the run's usage-log row and returns its id; the usage log moves to its last row.
    qint64 appendRunStart(const QDateTime& start);
    // Completes the run's row; the usage log moves to its last row.
    void completeRun(qint64 rowId, const QDateTime& end, qint64 lengthSeconds);

    // Stores a day's record in one transaction: all of it or nothing.
    void insertWalkRecord(const WalkRecordWrite& record);
    void updateWalkRecord(const WalkRecordWrite& record);

    // Saves the profile row in one transaction and reloads it.
    void saveProfile(const ProfileWrite& profile);
    void setChallengeCount(int chaCount);

private:
    QueryResult* make(const NamedQuery& query);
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
