#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "core/decimal4.h"
#include "core/textforms.h"

// Every SQL statement the program runs on its own file, each with its fixed text, its named
// parameters and the kinds of its result columns; the statements over another program's database
// stand beside the import that reads it. No statement is built from what a user typed.
struct ResultColumn {
    QString name;
    FieldKind kind;
};

struct NamedQuery {
    QString name;
    QString text;
    std::vector<ResultColumn> columns;  // result columns, found by name without regard to case
    // How a large result is counted cheaply, with the same parameters; empty for results that are
    // read whole when opened (few rows: groups, sums, the route, one day). A counted result is
    // read in pages (below).
    QString countText = {};
    // For a result of one row per group, ordered by its first column: the same statement for the
    // one group whose key is :group. A change to a few groups then re-reads only those.
    QString groupText = {};
    // How a large result is read a page at a time, in its order made total by the rowid: each
    // page starts after the last row of the page before, found through the index in the order,
    // so reading every page costs no more than reading the rows once.
    struct Pages {
        QString first = {};   // the first :zz_limit rows
        QString after = {};   // the :zz_limit rows after the row of keys :after_0, :after_1 …
        QString offset = {};  // the :zz_limit rows after the first :zz_offset
        std::vector<QString> keys = {};  // the order's result columns, the rowid (zz_row) last
    } pages = {};

    // The kind of a result column; names are compared trimmed and without regard to case.
    FieldKind kindOf(const QString& columnName) const;
};

// A named parameter's value in its storage form.
struct Param {
    Param(QString n, int v) : name(std::move(n)), value(v) {}
    Param(QString n, qint64 v) : name(std::move(n)), value(v) {}
    Param(QString n, Decimal4 v) : name(std::move(n)), value(qint64{v.count()}) {}
    Param(QString n, const QString& v) : name(std::move(n)), value(v) {}
    Param(QString n, const QDateTime& v);
    Param(QString n, const QDate& v);
    // A value exactly as it was read from the file, put back unconverted.
    static Param stored(QString n, QVariant v) {
        Param p(std::move(n), 0);
        p.value = std::move(v);
        return p;
    }
    template <typename T>
    Param(QString n, const std::optional<T>& v) : name(std::move(n)) {
        if (v) value = Param(name, *v).value;
    }

    QString name;  // without the colon
    QVariant value;
};
using Params = std::vector<Param>;

namespace queries {
// Display and lookup statements.
const NamedQuery& dayRecord();         // qryInputDate
const NamedQuery& history();           // qryqvrecordSort
const NamedQuery& currentChallenge();  // qryNowChaSort
const NamedQuery& months();            // qryYMsort
const NamedQuery& weeks();             // the same per week, Sunday first
// The key the weeks give a day: its week's Sunday, yyyy/MM/dd.
QString weekOf(const QDate& day);
const NamedQuery& bestDays();       // qryFootstepBest
const NamedQuery& worstDays();      // qryFootstepWorst
const NamedQuery& challenges();     // qryChallengeRecord
const NamedQuery& challengeSums();  // qryNowSum
// A challenge's days with their kilometres, in date order (the map's dates each point was
// reached).
const NamedQuery& challengeDayKm();
const NamedQuery& routeProgress();  // qryStnNavi
// The current challenge's first day, its kilometres of the days before today from
// :window_start, and whether the day :today has a record: what the forecast reads.
const NamedQuery& paceRecords();
// The days from :first to :last, in date order, at most :most of them, with what a health report
// shows of each: its memo's first 2,400 characters (eight a printed character, whatever they
// combine into).
const NamedQuery& periodDays();

// Walk-record changes.
const NamedQuery& walkRecordInsert();
const NamedQuery& walkRecordUpdate();  // qryWalkRecordUpdate
const NamedQuery& weightUpdate();      // qryWeightUpdate
const NamedQuery& bfpUpdate();         // qryBFPUpdate
// A day's stored row, its rowid (zz_row) and every field as SQLite holds it, found by its day
// key (:rcd_dateInt); the same row put back with its rowid; the day's row removed. What undoing
// and redoing a registration write.
const NamedQuery& walkRowOfDay();
const NamedQuery& walkRowPut();
const NamedQuery& walkRowRemove();

// Tables read as a whole.
const NamedQuery& routeTable();     // tblRailroad
const NamedQuery& profileTable();   // tblBasic, the single profile row
const NamedQuery& usageLogTable();  // tblProgSCount

// Profile and usage-log changes.
const NamedQuery& profileSave();
const NamedQuery& challengeAdvance();
// The profile row as stored, by its rowid (:rowid), and every field of it put back (:zz_row).
const NamedQuery& profileRowStored();
const NamedQuery& profileRowPut();
const NamedQuery& usageLogStart();
const NamedQuery& usageLogEnd();

// Checks and set-up of a database file.
const NamedQuery& tableExists();
const NamedQuery& quickCheck();
// Every page, and every index against its table: for what is about to be kept or put in place.
const NamedQuery& integrityCheck();
const NamedQuery& routeHasPoints();
// Every object of the file's schema: its type, name, and whether a table is virtual.
const NamedQuery& schemaObjects();
// A table's fields (:table), hidden and generated ones too (hidden: nonzero).
const NamedQuery& tableFields();
// The route points and usage-log rows, counted no further than one past their bound.
const NamedQuery& routePointsBounded();
const NamedQuery& usageLogBounded();
const NamedQuery& tableColumns();     // the column names of the table :table
const NamedQuery& fileSummary();      // records, last day, challenge, usage-log rows, points
const NamedQuery& rollbackJournal();  // answers the journal mode now in use
const NamedQuery& durableCommits();

// Transactions: taken with the write lock at once, so a clash shows at the start.
// A read transaction: the reads after it see one moment of the file until it ends.
const NamedQuery& readingBegin();
const NamedQuery& transactionBegin();
const NamedQuery& transactionCommit();
const NamedQuery& transactionRollback();
const NamedQuery& routeInsert();
const NamedQuery& profileInsert();
}  // namespace queries
