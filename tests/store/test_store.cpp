/*
 * Runs the record store against real SQLite files and compares what it reads back with values
 * worked out by hand or by plain SQL. Database tests start from a new folder, put rows in through
 * RecordStore or straight by SQL, then open the store's query results with refreshAllViews,
 * loadDay, openRouteProgress or open before reading rows and the current row. Files are also
 * changed and inspected from outside the store, so a wrong write cannot hide behind a matching
 * wrong read. A few tests need no store: compact row storage, thread priority and the tool that
 * builds the database.
 */
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <thread>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "core/apperror.h"
#include "models/viewrefresh.h"
#include "platform/threadpriority.h"
#include "store/compactrows.h"
#include "store/database.h"
#include "store/querycolumns.h"
#include "store/recordstore.h"
#include "store/sqliteconnection.h"
#include "support/fixtures.h"

namespace {
// Gives a complete record for one day from the few values a test cares about. Weight and BMI stay
// unset, so a test that needs them sets them before inserting.
WalkRecordWrite day(int chaCount, QDate date, int steps, int target = 10000) {
    WalkRecordWrite r;
    r.chaCount = chaCount;
    r.date = date;
    // Packs the date into one sortable number: 1 July 2009 becomes 2009*10000 + 7*100 + 1 =
    // 20090701.
    r.dateInt = date.year() * 10000 + date.month() * 100 + date.day();
    // The weekday text is the same for every date, so it must not be used to check a weekday.
    r.youbi = QStringLiteral("日");
    r.ym = date.toString(QStringLiteral("yyyy/MM"));
    r.footstep = steps;
    r.targetFootstep = target;
    r.pace = 70;
    // Decimal4 counts ten-thousandths, and a 70 cm stride is 0.0007 km, hence 7 counts a step:
    // 8000 steps give 56000, which is 5.6 km. Widening before the product keeps it out of int
    // overflow.
    r.km = Decimal4::fromCount(std::int64_t{steps} * 7);
    r.heigh = Decimal4::fromInteger(170);
    r.age = 39;
    r.registeredAt = QDateTime(date, QTime(21, 21, 18));
    return r;
}

// Counts the steps of SQLite's machine on the store's own connection while it lives: the work a
// read does, whatever the machine's speed.
class MachineSteps {
  public:
    // Finds the store's connection among Qt's open ones by its file name and hooks into the SQLite
    // handle beneath it. The store must therefore already be open, and must outlive this object.
    explicit MachineSteps(const QString& databasePath) {
        // The store names its file as a URI, percent-encoded where the path has spaces or
        // characters beyond ASCII.
        const QString uri = QUrl::fromLocalFile(QFileInfo(databasePath).absoluteFilePath())
                                .toString(QUrl::FullyEncoded);
        for (const QString& name : QSqlDatabase::connectionNames()) {
            // Passing false keeps Qt from opening a connection merely because it is being looked
            // at.
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            const QString opened = db.databaseName();
            // Connections named fixture- are passed over, since counting on one of them would miss
            // the store's reads. The file may be named by its plain path or by the URI with its
            // options after the question mark. The driver's variant holds a sqlite3 pointer, so
            // its data is the address of that pointer and is dereferenced once.
            if (!name.startsWith(u"fixture-") &&
                (opened.contains(databasePath) || opened.startsWith(uri + u'?')))
                handle_ = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        }
        // Stops the whole run, so that a count of zero can never pass for a cheap read when
        // nothing was hooked.
        if (!handle_) qFatal("no connection to %s", qPrintable(databasePath));
        // An interval of 1 asks for a call at each instruction of SQLite's virtual machine. SQLite
        // keeps the address of steps_, so this object must stay where it is until the handler is
        // removed.
        sqlite3_progress_handler(handle_, 1, &MachineSteps::count, &steps_);
    }
    // Takes the handler away before steps_ goes, as later queries on the connection would
    // otherwise write to a dead object.
    ~MachineSteps() { sqlite3_progress_handler(handle_, 0, nullptr, nullptr); }
    qint64 steps() const { return steps_; }

  private:
    static int count(void* steps) {
        ++*static_cast<qint64*>(steps);
        // Any other value would make SQLite interrupt the running query.
        return 0;
    }
    sqlite3* handle_ = nullptr;
    qint64 steps_ = 0;
};

// Every row's rcd_dateInt, read from the last row to the first.
QStringList keysFromTheEnd(QueryResult& result) {
    QStringList keys;
    // Prepending turns the backward reading into first-to-last order again, so the list compares
    // directly with one read forward.
    for (int row = result.rowCount() - 1; row >= 0; --row)
        keys.prepend(result.text(row, QStringLiteral("rcd_dateInt")));
    return keys;
}

// Reads one column from the first row to the last, the forward counterpart of keysFromTheEnd.
QStringList column(QueryResult& result, const QString& name) {
    QStringList texts;
    for (int row = 0; row < result.rowCount(); ++row) texts << result.text(row, name);
    return texts;
}
}  // namespace

// Every name a column enum gives, in its order.
template <typename Column, typename... Query>
QStringList namesOf(const Query&... query) {
    // The query is passed only where the names depend on it, as for the months and weeks that
    // share one enum; otherwise the pack is empty. The enum must run from 0 without gaps and end
    // in Count.
    QStringList names;
    for (int c = 0; c < static_cast<int>(Column::Count); ++c)
        names << columnName(query..., static_cast<Column>(c));
    return names;
}

// Qt Test runs each private slot as a test. A slot ending in _data fills the table whose rows the
// slot of the same name fetches, one run per row.
class TestStore : public QObject {
    Q_OBJECT
  private slots:
    void eachColumnEnumIsItsQuerysColumns_data() {
        QTest::addColumn<const NamedQuery*>("query");
        QTest::addColumn<QStringList>("names");
        // These five queries must give the same columns in the same order, because one enum
        // indexes them all.
        const QStringList walk = namesOf<columns::WalkRecord>();
        for (const NamedQuery* q :
             {&queries::dayRecord(), &queries::history(), &queries::currentChallenge(),
              &queries::bestDays(), &queries::worstDays()})
            QTest::newRow(qPrintable(q->name)) << q << walk;
        // Both groupings use one enum, but the names are asked for per query.
        for (const NamedQuery* q : {&queries::months(), &queries::weeks()})
            QTest::newRow(qPrintable(q->name)) << q << namesOf<columns::Group>(*q);
        QTest::newRow("qryChallengeRecord")
            << &queries::challenges() << namesOf<columns::Challenge>();
        QTest::newRow("tblRailroad") << &queries::routeTable() << namesOf<columns::Route>();
        QTest::newRow("qryStnNavi")
            << &queries::routeProgress() << namesOf<columns::RouteProgress>();
        QTest::newRow("tblBasic") << &queries::profileTable() << namesOf<columns::Profile>();
        QTest::newRow("tblProgSCount") << &queries::usageLogTable() << namesOf<columns::UsageLog>();
        QTest::newRow("periodDays") << &queries::periodDays() << namesOf<columns::PeriodDay>();
    }
    // Opens each query and compares the columns SQLite really returns with the enum. A column
    // added, dropped or moved in the SQL alone would shift every later index, and this test shows
    // it.
    void eachColumnEnumIsItsQuerysColumns() {
        QFETCH(const NamedQuery*, query);
        QFETCH(QStringList, names);
        TestFolder folder;
        RecordStore store(folder.path());
        QueryResult result(store.database(), *query);
        // The placeholder found in the SQL text decides which parameters are bound; the first
        // match wins. The values matter little, since only the column names are looked at and they
        // are there even without rows.
        result.open(query->text.contains(":cha_count") ? store.currentChallengeParams(1)
                    : query->text.contains(":dateint")
                        ? Params{Param(QStringLiteral("dateint"), 20090720)}
                    : query->text.contains(":NowKM")
                        ? Params{Param(QStringLiteral("NowKM"), Decimal4::fromInteger(3))}
                    : query->text.contains(":first")
                        ? RecordStore::periodParams({2009, 7, 1}, {2009, 7, 31})
                        : Params{});
        QStringList given;
        for (int c = 0; c < result.columnCount(); ++c) given << result.columnName(c).toLower();
        // Case is levelled on both sides, so only spelling and order count.
        for (QString& name : names) name = name.toLower();
        QCOMPARE(given, names);
    }
    // Kept compactly, every value comes back as it was read, through inserts, replacements and
    // removals around it, and after the replaced texts' room is given back.
    void compactRowsKeepEveryValueAsRead() {
        // The single surrogate half has no valid UTF-8 form, so a store that converted texts to
        // UTF-8 would lose it. The characters after it take two UTF-16 units each.
        const QString odd = QString(QChar(0xD800)) + QStringLiteral("𠮷😀");  // a lone surrogate
        // Values that a careless encoding would change: -9007199254740993 is one past the range
        // where a double holds every integer, 0.1 has no exact binary form, and -0.0 differs from
        // zero only in its sign. Bytes, an empty text and two kinds of missing value complete the
        // set.
        const std::vector<std::vector<QVariant>> rows = {
            {QVariant(qlonglong(-9007199254740993LL)), QVariant(0.1), QVariant()},
            {QVariant(QByteArray("\x01", 1)), QVariant(odd), QVariant(QString())},
            {QVariant(QStringLiteral("2009/07")), QVariant(-0.0),
             QVariant(QMetaType::fromType<QString>())},
        };
        auto same = [](const QVariant& a, const QVariant& b) {
            // Two missing values count as equal whatever type they carry, but a missing one never
            // equals a present one.
            if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
            // The sign is compared separately because -0.0 == 0.0 holds.
            if (a.typeId() == QMetaType::Double)
                return b.typeId() == QMetaType::Double &&
                       std::signbit(a.toDouble()) == std::signbit(b.toDouble()) &&
                       a.toDouble() == b.toDouble();
            // Types are compared too, since QVariant can find an integer and a double equal after
            // converting one of them.
            return a.typeId() == b.typeId() && a == b;
        };
        // A failed check leaves only this lambda: the test is marked as failed, yet the code after
        // the call still runs. The size is checked first so that want is not indexed past its end.
        auto compare = [&](const CompactRows& kept,
                           const std::vector<std::vector<QVariant>>& want) {
            QCOMPARE(kept.size(), static_cast<int>(want.size()));
            for (int r = 0; r < kept.size(); ++r)
                for (int c = 0; c < 3; ++c)
                    QVERIFY2(same(kept.value(r, c), want[r][c]),
                             qPrintable(QStringLiteral("%1,%2").arg(r).arg(c)));
        };
        CompactRows kept(3);
        for (const auto& row : rows) kept.append(row);
        compare(kept, rows);
        // Numbering the rows 0, 1, 2: the insert gives 0, 2, 1, 2 and the erase leaves 2, 1, 2.
        // Texts now sit in another order than they were appended in.
        kept.insert(1, rows[2]);
        kept.erase(0);
        compare(kept, {rows[2], rows[1], rows[2]});
        // Replacing a text many times over gives its old room back; the rest stay as they were.
        const QString long4k(3000, QChar(u'歩'));
        // Each replacement is about 6,000 bytes of UTF-16 with its own number at the end, so the
        // value read back shows that the last one won.
        for (int i = 0; i < 20; ++i)
            kept.replace(0, {QVariant(long4k + QString::number(i)), QVariant(1.5), QVariant()});
        compare(kept, {{QVariant(long4k + QStringLiteral("19")), QVariant(1.5), QVariant()},
                       rows[1],
                       rows[2]});
        // The bound is 4 * 3000 * 2 = 24,000 bytes, while twenty texts kept side by side would
        // take over 120,000.
        QVERIFY(kept.bytesHeld() < 4 * long4k.size() * 2);  // not twenty copies
        // One row or one column past the end yields an invalid variant instead of reading outside
        // the rows.
        QVERIFY(!kept.value(3, 0).isValid());
        QVERIFY(!kept.value(0, 3).isValid());
    }

    // Each row names a way to spoil the file and the part of the error message that must explain
    // it.
    void refusesWhatIsNotItsDatabase_data() {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing file") << "remove"
                                      << "ファイルが見つかりません";
        QTest::newRow("not a database") << "garbage"
                                        << "データベースファイルではありません";
        QTest::newRow("missing table") << "drop"
                                       << "テーブル \"qvzelta:gcount\" がありません";
    }
    // Opening a spoiled file must throw an AppError that names both the file and the cause, and
    // must leave the disk as it was.
    void refusesWhatIsNotItsDatabase() {
        QFETCH(QString, arrange);
        QFETCH(QString, cause);
        TestFolder folder;
        if (arrange == u"remove") QFile::remove(folder.databasePath());
        if (arrange == u"garbage") {
            QFile f(folder.databasePath());
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // Long enough to be read as a page, but without the header an SQLite file starts with.
            f.write(QByteArray(4096, 'x'));
        }
        if (arrange == u"drop") sqlOn(folder.databasePath(), R"(DROP TABLE "qvzelta:gcount")");
        // Taken after the file was spoiled, so the last comparison sees only what the attempt to
        // open did.
        const QByteArray before = fileBytes(folder.databasePath());
        try {
            RecordStore store(folder.path());
            QFAIL("opened");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(folder.databasePath()), qPrintable(e.message()));
            QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
        }
        // A missing file must stay missing: SQLite can create an empty database when it opens a
        // path, which would hide the loss.
        QCOMPARE(QFile::exists(folder.databasePath()), arrange != u"remove");
        QCOMPARE(fileBytes(folder.databasePath()), before);
    }

    // Code a file carries never runs on our connections, even where it came after the file's
    // shape was checked (another program added it while the store was open).
    void aTriggerAddedLaterDoesNotRun() {
        TestFolder folder;
        RecordStore store(folder.path());
        // If it fired, this trigger would set the steps of every row to 1 after each insert, so a
        // single run would show in any row.
        sqlOn(folder.databasePath(),
              R"(CREATE TRIGGER wipe AFTER INSERT ON "qvzelta:qvrecord" BEGIN )"
              R"(UPDATE "qvzelta:qvrecord" SET rcd_footstep=1; END)");
        store.insertWalkRecord(day(1, QDate(2009, 7, 1), 8000));
        store.insertWalkRecord(day(1, QDate(2009, 7, 2), 9000));
        QCOMPARE(sqlOn(folder.databasePath(),
                       R"(SELECT rcd_footstep FROM "qvzelta:qvrecord" ORDER BY rcd_date)"),
                 (QStringList{"8000", "9000"}));
        {
            // The same rule is tried on a bare SqliteConnection, without the store around it. The
            // braces close it before the table is read again.
            const SqliteConnection raw(folder.databasePath(), SQLITE_OPEN_READWRITE);
            raw.exec(R"(INSERT INTO "qvzelta:qvrecord" (cha_count, rcd_dateInt, rcd_footstep) )"
                     R"(VALUES (1, 20090703, 100))");
        }
        // 8000 + 9000 + 100 = 17100; had the trigger run on the last insert, the sum would be 3.
        QCOMPARE(
            sqlOn(folder.databasePath(), R"(SELECT sum(rcd_footstep) FROM "qvzelta:qvrecord")"),
            QStringList{"17100"});
    }

    // The records are the user's alone in every layout: a file others could read (the build
    // folder's, made before) is taken back on opening, and a new one is made so.
    void theRecordsAreTheUsersAlone() {
#ifdef _WIN32
        QSKIP("Windows gives a file the rights of its folder");
#else
        TestFolder folder;
        const QString path = folder.databasePath();
        // Starts from a file that its group and everyone else can read, then only opens and closes
        // the store, so any change in the rights comes from opening.
        QVERIFY(QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        { RecordStore store(folder.path()); }
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QTemporaryDir dir;
        const QString made = QDir(dir.path()).filePath(QStringLiteral("new.nx1"));
        // With this mask a file made in the ordinary way would be readable by all, so the narrow
        // rights have to come from createNew and not from the settings of whoever runs the test.
        // The mask belongs to the whole process and is put back right after.
        const mode_t umaskWas = ::umask(022);
        { const auto created = Database::createNew(made); }
        ::umask(umaskWas);
        QCOMPARE(QFile::permissions(made) & others, QFileDevice::Permissions());
#endif
    }

    void emptyStoreGivesEmptyResults() {
        TestFolder folder;
        RecordStore store(folder.path());
        // The views are opened first, because an unopened result would say nothing about an empty
        // table.
        refreshAllViews(store, 1);
        for (QueryResult* r : {&store.history(), &store.currentChallenge(), &store.months(),
                               &store.bestDays(), &store.worstDays(), &store.challenges()}) {
            QCOMPARE(r->rowCount(), 0);
            QCOMPARE(r->currentRow(), -1);
        }
        // Totals over no records are absent, not zero, so a caller can tell "nothing walked yet"
        // from a sum of 0.
        const ChallengeTotals totals = store.challengeTotals(1);
        QVERIFY(!totals.steps && !totals.km);
        // A day without a record gives an empty optional, and dayRecord is left without a current
        // row.
        QVERIFY(!store.loadDay(20090726));
        QCOMPARE(store.dayRecord().currentRow(), -1);  // the day's boxes show nothing
    }

    // Checks the readers that return structs, where numbers keep their types and a missing value
    // is an empty optional.
    void typedReadersGiveTheStoredValues() {
        TestFolder folder;
        RecordStore store(folder.path());
        WalkRecordWrite weighed = day(1, QDate(2009, 7, 1), 8000);
        // 655000 ten-thousandths are 65.5.
        weighed.weight = Decimal4::fromCount(655000);
        store.insertWalkRecord(weighed);
        store.insertWalkRecord(day(1, QDate(2009, 7, 2), 9000));
        // Belongs to challenge 2 and must stay out of the totals of challenge 1: 8000 + 9000 =
        // 17000, not 17500.
        store.insertWalkRecord(day(2, QDate(2009, 7, 3), 500));
        const std::optional<DayRecord> loaded = store.loadDay(20090701);
        QVERIFY(loaded);
        QCOMPARE(loaded->dateKey, 20090701);
        QCOMPARE(loaded->chaCount, qint64{1});
        QCOMPARE(loaded->footstep, qint64{8000});
        QCOMPARE(loaded->weight, Decimal4::fromCount(655000));
        // day() never sets this value, so it must come back as missing and not as 0.
        QVERIFY(!loaded->bfp);
        const ChallengeTotals totals = store.challengeTotals(1);
        QCOMPARE(totals.steps, qint64{17000});
        QCOMPARE(totals.km, Decimal4::fromCount(17000 * 7));
        // The points must come in route order, as the first is taken for the start and the last
        // for the goal.
        const std::vector<RoutePoint> route = store.routePoints();
        QCOMPARE(route.front().name, QStringLiteral("東京IC"));
        QCOMPARE(route.back().name, QStringLiteral("西宮IC"));
        QCOMPARE(route.back().distance, Decimal4::fromInteger(536));

        // The test folder's database already holds a profile row that has never been saved, hence
        // the empty savedAt.
        const Profile shipped = store.currentProfile();
        QCOMPARE(shipped.birthday, QDate(1970, 5, 5));
        QCOMPARE(shipped.pace, 70);
        QVERIFY(shipped.useWeight && !shipped.savedAt);
    }

    // The 2 matters here: a plain conversion from number to bool would turn it on.
    void aProfileFlagIsOnOnlyWhenItIsOne_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("null") << "NULL" << false;
    }
    void aProfileFlagIsOnOnlyWhenItIsOne() {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        TestFolder folder;
        // The value is placed in the SQL as it stands, so NULL becomes a real null and not a text.
        // It is written before the store opens.
        sqlOn(folder.databasePath(),
              QStringLiteral(R"(UPDATE "qvzelta:gbasic" SET use_weight=%1)").arg(stored));
        RecordStore store(folder.path());
        QCOMPARE(store.currentProfile().useWeight, on);
    }

    // A missing stride is not replaced by a default: it is read as an empty text, and the integer
    // conversion rejects that with its usual message.
    void aMissingStrideFailsAsItsEmptyTextWould() {
        TestFolder folder;
        sqlOn(folder.databasePath(), R"(UPDATE "qvzelta:gbasic" SET bsc_pace=NULL)");
        RecordStore store(folder.path());
        try {
            // The store itself opens without complaint; the error comes only when the profile is
            // read.
            store.currentProfile();
            QFAIL("read");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QStringLiteral("'' は整数ではありません"));
        }
    }

    void displayQueriesOrderAndGroup() {
        TestFolder folder;
        RecordStore store(folder.path());
        // The later day goes in first, so an order by insertion would not pass for an order by
        // date.
        store.insertWalkRecord(day(1, QDate(2009, 7, 2), 9000));
        store.insertWalkRecord(day(1, QDate(2009, 7, 1), 8000));
        store.insertWalkRecord(day(2, QDate(2009, 8, 3), 8000));
        WalkRecordWrite weighed = day(2, QDate(2009, 8, 4), 500);
        weighed.weight = Decimal4::fromInteger(65);
        weighed.bmi = Decimal4::fromCount(224913);
        store.insertWalkRecord(weighed);
        // Challenge 2 is the current one here, so currentChallenge shows only the August days
        // while history shows all four.
        refreshAllViews(store, 2);

        QCOMPARE(column(store.history(), "rcd_date"),
                 QStringList({"2009/07/01", "2009/07/02", "2009/08/03", "2009/08/04"}));
        // After a refresh the current row is the last, which is the newest day.
        QCOMPARE(store.history().currentRow(), 3);
        QCOMPARE(column(store.currentChallenge(), "rcd_dateInt"),
                 QStringList({"20090803", "20090804"}));
        // Equal steps: earliest first, in both orders.
        QCOMPARE(column(store.bestDays(), "rcd_dateint"),
                 QStringList({"20090702", "20090701", "20090803", "20090804"}));
        // This is not simply the best days reversed: the two days of 8000 steps, 1 July and 3
        // August, stand in the same order in both lists.
        QCOMPARE(column(store.worstDays(), "rcd_dateint"),
                 QStringList({"20090804", "20090701", "20090803", "20090702"}));

        QueryResult& months = store.months();
        QCOMPARE(column(months, "rcd_ym"), QStringList({"2009/07", "2009/08"}));
        QCOMPARE(months.text(0, "SUM(rcd_footstep)"), QStringLiteral("17000"));
        // The rate is the month's steps against its summed targets, in percent: 17000 of 2 * 10000
        // is 85.
        QCOMPARE(months.text(0, "stepr"), QStringLiteral("85"));
        // 17000 steps at 7 counts each are 119000, shown as 11.9 without trailing zeros.
        QCOMPARE(months.text(0, "sum(RCD_KM)"), QStringLiteral("11.9"));
        // No July day has a BMI, so the average has no value and its text is empty, not 0.
        QCOMPARE(months.text(0, "AVG(bmi)"), QString());
        QCOMPARE(months.text(1, "AVG(bmi)"),
                 QStringLiteral("22.4913"));  // days without weight left out
        QCOMPARE(months.text(1, "avg(rcd_weight)"), QStringLiteral("65"));

        // One row per challenge, with the newest as the current row.
        QueryResult& challenges = store.challenges();
        QCOMPARE(challenges.rowCount(), 2);
        QCOMPARE(challenges.currentRow(), 1);
        QCOMPARE(challenges.text(0, "MIN(rcd_date)"), QStringLiteral("2009/07/01"));
        QCOMPARE(challenges.text(0, "MAX(rcd_date)"), QStringLiteral("2009/07/02"));
        // 8000 + 500 for challenge 2.
        QCOMPARE(challenges.text(1, "SUM(rcd_footstep)"), QStringLiteral("8500"));
        QCOMPARE(challenges.text(1, "AVG(rcd_pace)"), QStringLiteral("70"));

        // loadDay also moves dayRecord to that day, so the text forms can be read from it. The
        // column is then found by its name in capitals, as names are matched without regard to
        // case.
        store.loadDay(20090701);
        QCOMPARE(store.dayRecord().currentText("RCD_DATE_TIME"),
                 QStringLiteral("2009/07/01 21:21:18"));
        QCOMPARE(store.dayRecord().currentText("rcd_weight"), QString());
    }

    // July's targets add up to 0, so it has no rate and shows an empty text instead of failing the
    // query. August still gets its 8000 / 10000 = 80.
    void monthWithZeroTargetsStillOpens() {
        TestFolder folder;
        RecordStore store(folder.path());
        store.insertWalkRecord(day(1, QDate(2009, 7, 1), 8000, 0));
        store.insertWalkRecord(day(1, QDate(2009, 8, 1), 8000, 10000));
        store.months().open();
        QCOMPARE(column(store.months(), "stepr"), QStringList({"", "80"}));
    }

    // A point counts as passed once the distance reaches it, the exact value included. The start
    // lies at 0 and is passed from the outset, and beyond the goal the count stays at all 69
    // points.
    void routeProgressMarksPassedPoints_data() {
        QTest::addColumn<QString>("nowKm");
        QTest::addColumn<int>("passed");
        QTest::newRow("at the start") << "0" << 1;
        QTest::newRow("on the second point") << "7.6" << 2;
        // The nearest distance below 7.6 that four decimals can hold.
        QTest::newRow("just short of it") << "7.5999" << 1;
        QTest::newRow("at the goal") << "536" << 69;
        QTest::newRow("beyond the goal") << "600" << 69;
    }
    void routeProgressMarksPassedPoints() {
        QFETCH(QString, nowKm);
        QFETCH(int, passed);
        TestFolder folder;
        RecordStore store(folder.path());
        store.openRouteProgress(*Decimal4::parse(nowKm));
        QueryResult& r = store.routeProgress();
        QCOMPARE(r.rowCount(), 69);
        // As many numbers after removing duplicates as there are rows: no point is listed twice.
        QStringList numbers = column(r, "stn_number");
        numbers.removeDuplicates();
        QCOMPARE(numbers.size(), 69);
        const QStringList pass = column(r, "pass");
        QCOMPARE(pass.count("1"), passed);
        // The count alone would accept marks in odd places; this demands that the passed points
        // come first, without a gap.
        for (int row = 0; row < 69; ++row) QCOMPARE(pass[row], row < passed ? "1" : "0");
        QCOMPARE(r.text(0, "stn_name"), QStringLiteral("東京IC"));
    }

    void largeResultsAreReadInPages() {
        TestFolder folder;
        QStringList values;
        const QDate first(2000, 1, 1);
        // A thousand days in a row from 1 January 2000, with steps running 0 to 6 and starting
        // over each week.
        for (int i = 0; i < 1000; ++i) {
            const QDate d = first.addDays(i);
            // The first argument fills both places marked %1, the date and the date-time column.
            values << QStringLiteral(
                          "(1,'%1 00:00:00',%2,'x','%3',%4,8000,0,70,0,0,'','%1 00:00:00')")
                          .arg(d.toString("yyyy-MM-dd"))
                          .arg(d.year() * 10000 + d.month() * 100 + d.day())
                          .arg(d.toString("yyyy/MM"))
                          .arg(i % 7);
        }
        sqlOn(
            folder.databasePath(),
            R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,diary,rcd_date_time) VALUES )" +
                values.join(','));
        RecordStore store(folder.path());
        refreshAllViews(store, 1);
        QueryResult& history = store.history();
        QCOMPARE(history.rowCount(), 1000);
        QCOMPARE(history.currentRow(), 999);
        // Jumps from the last row to the middle and then to the first, so rows must come out right
        // whatever was read before.
        QCOMPARE(history.text(999, "rcd_date"), DateTextOf(first.addDays(999)));
        QCOMPARE(history.text(300, "rcd_date"), DateTextOf(first.addDays(300)));
        QCOMPARE(history.text(0, "rcd_date"), DateTextOf(first));
        // Best days: steps 6 first, earliest first among equals.
        QCOMPARE(store.bestDays().text(0, "rcd_dateInt"), QStringLiteral("20000107"));
        // Steps are i % 7, so the first days with 6 steps are i = 6 and i = 13: 7 and 14 January.
        QCOMPARE(store.bestDays().text(1, "rcd_dateInt"), QStringLiteral("20000114"));
    }

    // Pages follow each other in the order made total by the rowid, wherever the reading starts,
    // also across equal keys, keys without a value and a date that two records share.
    void pagesFollowTheWholeOrder_data() {
        // Each row pairs one of the store's results with the ORDER BY it has to match.
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("order");
        QTest::newRow("history") << "history"
                                 << "rcd_date,rowid";
        QTest::newRow("best days") << "best"
                                   << "rcd_footstep DESC,rcd_date,rowid";
        QTest::newRow("worst days") << "worst"
                                    << "rcd_footstep,rcd_date,rowid";
        QTest::newRow("current challenge") << "challenge"
                                           << "rcd_date,rowid";
    }
    void pagesFollowTheWholeOrder() {
        QFETCH(QString, result);
        QFETCH(QString, order);
        TestFolder folder;
        // 1,300 days in a shuffled rowid order, steps repeating every 7 days, every 97th without
        // steps, every 89th without a date, and the 500th and 501st on one date.
        sqlOn(folder.databasePath(),
              R"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<1299)
                 INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_ym,
                   rcd_footstep,tgt_footstep,rcd_km,diary)
                 SELECT 1, CASE WHEN i%89=5 THEN NULL
                                ELSE date('2000-01-01','+'||(i-(i=501))||' days')||' 00:00:00' END,
                   i, '2000/01', CASE WHEN i%97=3 THEN NULL ELSE i%7 END, 8000, 0, ''
                 FROM n ORDER BY (i*7919)%1300)");
        RecordStore store(folder.path());
        refreshAllViews(store, 1);
        QueryResult& r = result == u"history" ? store.history()
                         : result == u"best"  ? store.bestDays()
                         : result == u"worst" ? store.worstDays()
                                              : store.currentChallenge();
        // SQLite sorts the whole table in one go, and that is the reference for the paged reading.
        // rcd_dateInt holds i, which differs in each row, so it identifies a row even where dates
        // or steps are equal or missing.
        const QStringList expected = sqlOn(
            folder.databasePath(),
            QStringLiteral(R"(SELECT rcd_dateInt FROM "qvzelta:qvrecord" ORDER BY %1)").arg(order));
        QCOMPARE(r.rowCount(), 1300);
        // The first pass runs from the end, so each page has to be found from the one after it.
        QCOMPARE(keysFromTheEnd(r), expected);
        // Opening again starts a new reading, this time from the front. Only the current
        // challenge's query takes a parameter.
        r.open(r.query().name == u"qryNowChaSort" ? Params{Param(QStringLiteral("cha_count"), 1)}
                                                  : Params{});
        QCOMPARE(column(r, QStringLiteral("rcd_dateInt")), expected);
        // A jump into the middle, then back a page.
        r.open(r.query().name == u"qryNowChaSort" ? Params{Param(QStringLiteral("cha_count"), 1)}
                                                  : Params{});
        QCOMPARE(r.text(700, QStringLiteral("rcd_dateInt")), expected[700]);
        QCOMPARE(r.text(400, QStringLiteral("rcd_dateInt")), expected[400]);
    }

    // Reading every row of a large result costs the same per row at any size: a page is a seek
    // after the page before, never a count of the rows before it.
    void aFullReadIsLinearInTheRows() {
        TestFolder folder;
        // About a thousand years of daily records, large enough for a cost that grows with the row
        // number to stand out.
        constexpr int kRows = 365000;
        // The steps take 20,000 different values, so about 18 days share each one and the best
        // days' pages keep breaking inside runs of equal keys.
        sqlOn(folder.databasePath(),
              QStringLiteral(
                  R"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1)
                     INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_ym,
                       rcd_footstep,tgt_footstep,rcd_km,diary)
                     SELECT 1, date('1000-01-01','+'||i||' days')||' 00:00:00', i, '1000/01',
                       (i*7919)%20000, 8000, 0, '' FROM n)")
                  .arg(kRows - 1));
        RecordStore store(folder.path());
        refreshAllViews(store, 1);
        for (QueryResult* r : {&store.history(), &store.bestDays()}) {
            // Opened before the counting starts, so only the work of reading the rows is measured.
            r->open();
            MachineSteps forward(folder.databasePath());
            QCOMPARE(column(*r, QStringLiteral("rcd_footstep")).size(), kRows);
            // A few dozen steps a row; skipping the rows before each page would take thousands.
            QVERIFY2(forward.steps() < 100LL * kRows, qPrintable(QString::number(forward.steps())));
            r->open();
            // SQLite holds one progress handler per connection, so this one takes over from
            // forward, whose count has already been checked.
            MachineSteps backward(folder.databasePath());
            QCOMPARE(keysFromTheEnd(*r).size(), kRows);
            QVERIFY2(backward.steps() < 100LL * kRows,
                     qPrintable(QString::number(backward.steps())));
        }
    }

    // The start's check runs on a thread below the window's priority; the window's stays.
    void aLoweredThreadLeavesTheOthersAsTheyWere() {
#ifndef _WIN32
        // At nice value 19 there is nothing lower to go to, and the window's thread would itself
        // count as lowered.
        if (getpriority(PRIO_PROCESS, 0) >= 19) QSKIP("started at the lowest priority already");
#endif
        // Written by the other thread and read only after join, which orders the two, so a plain
        // bool will do.
        bool lowered = false;
        std::thread([&] {
            threadpriority::lowerThisThread();
            lowered = threadpriority::thisThreadIsLowered();
        }).join();
        QVERIFY(lowered);
        QVERIFY(!threadpriority::thisThreadIsLowered());
    }

    // A second record for the same day is refused with an error. It neither replaces the first nor
    // stands beside it: the one row left still has 8000 steps.
    void oneRecordPerDay() {
        TestFolder folder;
        RecordStore store(folder.path());
        store.insertWalkRecord(day(1, QDate(2009, 7, 1), 8000));
        QVERIFY_THROWS_EXCEPTION(AppError, store.insertWalkRecord(day(1, QDate(2009, 7, 1), 1)));
        QCOMPARE(sqlOn(folder.databasePath(), R"(SELECT rcd_footstep FROM "qvzelta:qvrecord")"),
                 QStringList({"8000"}));
    }

    // Each block stands for one run of the program: its store is closed before the next opens, so
    // the second run reads the first one's row from the file.
    void usageLogAcrossTwoRuns() {
        TestFolder folder;
        const QDateTime start1(QDate(2009, 7, 26), QTime(23, 30, 0));
        const QDateTime start2(QDate(2009, 7, 28), QTime(8, 0, 0));
        {
            RecordStore store(folder.path());
            const qint64 id = store.appendRunStart(start1);
            // 23:30 plus 45 minutes ends at 0:15 the next day, so the end must carry the new date.
            // The id ties the end to the start row of this run.
            store.completeRun(id, start1.addSecs(45 * 60), 45 * 60);
        }
        {
            RecordStore store(folder.path());
            // Left without completeRun, as in a run still going on, so its end reads as an empty
            // text.
            store.appendRunStart(start2);
            QueryResult& log = store.usageLog();
            QCOMPARE(log.rowCount(), 2);
            // The run just started is the current row.
            QCOMPARE(log.currentRow(), 1);
            QCOMPARE(log.text(0, "START_DATE_TIME"), QStringLiteral("2009/07/26 23:30:00"));
            QCOMPARE(log.text(0, "end_date_time"), QStringLiteral("2009/07/27 0:15:00"));
            QCOMPARE(log.text(0, "input_time"), QStringLiteral("0:45:00"));
            QCOMPARE(log.text(1, "start_date_time"), QStringLiteral("2009/07/28 8:00:00"));
            QCOMPARE(log.text(1, "end_date_time"), QString());
        }
    }

    // Runs the build tool twice on one target: the first run makes the database, the second must
    // leave the existing one byte for byte as it is.
    void buildNeverOverwritesTheDatabase() {
        QTemporaryDir dir;
        const QString target = dir.filePath("qvzelta.nx1");
        QCOMPARE(QProcess::execute(ZELTAMORA_MAKEDB, {ZELTAMORA_ROUTE_CSV, target}), 0);
        QCOMPARE(sqlOn(target, R"(SELECT count(*) FROM "qvzelta")"), QStringList({"69"}));
        // A row the tool would never write itself, so a rebuilt file could not be taken for the
        // old one.
        sqlOn(target,
              R"(INSERT INTO "qvzelta:gcount" (start_date_time) VALUES ('2009-07-26 10:00:00'))");
        const QByteArray before = fileBytes(target);
        // Finding the file already there counts as success, so a repeated build does not fail.
        QCOMPARE(QProcess::execute(ZELTAMORA_MAKEDB, {ZELTAMORA_ROUTE_CSV, target}), 0);
        QCOMPARE(fileBytes(target), before);
        QCOMPARE(sqlOn(target, R"(SELECT count(*) FROM "qvzelta:gcount")"), QStringList({"1"}));
    }

  private:
    // Writes a date the way the results show it. It stands outside the slots, so Qt Test does not
    // run it as a test.
    static QString DateTextOf(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }
};

// Sets up an application object without a window system, enough for the database driver and the
// child processes.
QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
