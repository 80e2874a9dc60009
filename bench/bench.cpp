// Measures the real window over N days of records and compares each figure with the same
// statements run directly through SQLite's C API (every row fetched and turned into text).
// Usage: bench [N ...]   (default 3650 36500); run under QT_QPA_PLATFORM=offscreen.
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/clock.h"
#include "app/prompter.h"
#include "app/tform1.h"
#include "store/backups.h"
#include "store/namedqueries.h"
#include "store/recordstore.h"
#include "store/viewrefresh.h"
#include "support/testwindow.h"
#include "views/csvexport.h"
#include "walk/importrun.h"

namespace {
class BenchClock final : public Clock {
  public:
    QDateTime now() const override { return now_; }
    QDateTime now_;
};

class QuietPrompter final : public Prompter {
  public:
    void message(const QString& t) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(t));
    }
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    bool confirm(const QString&) override { return false; }
};

double medianMs(int runs, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// N days from 1900 on, challenges of about 765,714 steps, weight and body fat on most days.
QDate fill(const QString& databasePath, int days) {
    QDate day(1900, 1, 1);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(databasePath);
        db.open();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(queries::walkRecordInsert().text);
        qint64 walked = 0;
        int challenge = 1;
        for (int i = 0; i < days; ++i, day = day.addDays(1)) {
            const int steps = 4000 + (i * 7919) % 9000;
            q.bindValue(":cha_count", challenge);
            q.bindValue(":rcd_date", day.toString("yyyy-MM-dd") + " 00:00:00");
            q.bindValue(":rcd_dateInt", day.year() * 10000 + day.month() * 100 + day.day());
            q.bindValue(":rcd_youbi", QStringLiteral("日"));
            q.bindValue(":rcd_ym", day.toString("yyyy/MM"));
            q.bindValue(":rcd_footstep", steps);
            q.bindValue(":tgt_footstep", 8000);
            q.bindValue(":footstep_rate", qint64(steps) * 100 * 10000 / 8000);
            q.bindValue(":rcd_pace", 70);
            q.bindValue(":rcd_km", qint64(steps) * 7);
            q.bindValue(":rcd_heigh", 1700000);
            const bool weighed = i % 7 != 6;
            q.bindValue(":rcd_weight", weighed ? QVariant(650000 + i % 50 * 100) : QVariant());
            q.bindValue(":bmi", weighed ? QVariant(224913) : QVariant());
            q.bindValue(":bfp", weighed ? QVariant(200000) : QVariant());
            q.bindValue(":rcd_age", 30);
            q.bindValue(":diary", i % 10 == 0 ? QStringLiteral("朝 散歩") : QString());
            q.bindValue(":rcd_date_time", day.toString("yyyy-MM-dd") + " 21:00:00");
            q.exec();
            walked += steps;
            if (walked >= 765714) {
                walked = 0;
                ++challenge;
            }
        }
        // Two runs a day, each ended through an exit button.
        QSqlQuery log(db);
        log.prepare(
            R"(INSERT INTO "qvzelta:gcount" (start_date_time,end_date_time,input_time) VALUES (?,?,?))");
        for (QDate d(1900, 1, 1); d < day; d = d.addDays(1)) {
            for (const int hour : {8, 20}) {
                log.addBindValue(d.toString("yyyy-MM-dd") +
                                 QStringLiteral(" %1:00:00").arg(hour, 2, 10, QChar('0')));
                log.addBindValue(d.toString("yyyy-MM-dd") +
                                 QStringLiteral(" %1:05:00").arg(hour, 2, 10, QChar('0')));
                log.addBindValue(300);
                log.exec();
            }
        }
        QSqlQuery p(db);
        p.exec(QStringLiteral(R"(UPDATE "qvzelta:gbasic" SET cha_count=%1)").arg(challenge));
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("fill");
    return day;  // the first day without a record
}

// The floor: statements through the C API, every row fetched and every cell turned into text.
double floorMs(
    const QString& path,
    const std::vector<std::pair<QString, std::vector<std::pair<const char*, sqlite3_int64>>>>&
        statements,
    int runs) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const double ms = medianMs(runs, [&] {
        for (const auto& [text, params] : statements) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &s, nullptr);
            for (const auto& [name, value] : params) {
                const int index = sqlite3_bind_parameter_index(s, name);
                if (index > 0) sqlite3_bind_int64(s, index, value);
            }
            while (sqlite3_step(s) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
            sqlite3_finalize(s);
        }
    });
    sqlite3_close(db);
    return ms;
}

int sqlOnce(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, R"(SELECT cha_count FROM "qvzelta:gbasic")", -1, &s, nullptr);
    const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return count;
}

// A copy of the database opened through the C API with the given journal settings.
sqlite3* openCopy(const QString& path, const QTemporaryDir& scratch, const QString& pragmas) {
    const QString copy = scratch.filePath("copy.nx1");
    QFile::copy(path, copy);
    sqlite3* db = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, pragmas.toUtf8().constData(), nullptr, nullptr, nullptr);
    return db;
}

// One record inserted and committed durably: a new day key each time.
void insertOne(sqlite3* db, int key) {
    sqlite3_exec(
        db,
        QStringLiteral(
            R"(BEGIN IMMEDIATE; INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_dateInt,rcd_footstep) VALUES (1,%1,9000); COMMIT)")
            .arg(key)
            .toUtf8()
            .constData(),
        nullptr, nullptr, nullptr);
}

// One record inserted and committed durably through the C API in the given journal mode, on a
// copy of the file: what keeping every commit in the one file costs against a log.
double commitMs(const QString& path, const char* journal, const char* sync, int runs) {
    QTemporaryDir scratch;
    sqlite3* db = openCopy(
        path, scratch,
        QStringLiteral("PRAGMA journal_mode=%1; PRAGMA synchronous=%2").arg(journal, sync));
    int key = 30000101;
    const double ms = medianMs(runs, [&] { insertOne(db, ++key); });
    sqlite3_close(db);
    return ms;
}

// What a registration cannot go below: one record inserted with a durable commit, then one
// screenful (30 rows, every cell as text) of each display query, through the C API.
double physicalLimitMs(const QString& path, int chaCount, int runs) {
    QTemporaryDir scratch;
    sqlite3* db = openCopy(path, scratch,
                           QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA"));
    int key = 30000101;
    const QStringList views = {queries::history().text,   queries::currentChallenge().text,
                               queries::months().text,    queries::bestDays().text,
                               queries::worstDays().text, queries::challenges().text};
    const double ms = medianMs(runs, [&] {
        insertOne(db, ++key);
        for (const QString& text : views) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(
                db,
                (QStringLiteral("SELECT * FROM (") + text + QStringLiteral(") LIMIT 30"))
                    .toUtf8()
                    .constData(),
                -1, &st, nullptr);
            const int index = sqlite3_bind_parameter_index(st, ":cha_count");
            if (index > 0) sqlite3_bind_int64(st, index, chaCount);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
            sqlite3_finalize(st);
        }
    });
    sqlite3_close(db);
    return ms;
}

void row(const char* what, double ms, double floor) {
    std::printf("| %-44s | %9.2f ms | %9.2f ms | %6.2f |\n", what, ms, floor,
                floor > 0 ? ms / floor : 0.0);
}
}  // namespace

// An Apple Health export of a million step records (phone and watch, about 400 MB), read as the
// import reads it, and 3,650 days of the program's own export applied to an empty copy; in a
// process of its own, so its peak memory is the import's.
int importSection(const QString& shipped) {
    QTemporaryDir dir;
    const QString xml = dir.filePath("export.xml");
    {
        QFile out(xml);
        out.open(QIODevice::WriteOnly);
        out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HealthData locale=\"ja_JP\">\n");
        QByteArray chunk;
        const QDateTime first(QDate(2020, 1, 1), QTime(0, 0));
        for (int i = 0; i < 1000000; ++i) {
            const QDateTime at = first.addSecs(qint64{i} * 300);
            const QByteArray when = at.toString("yyyy-MM-dd HH:mm:ss").toLatin1() + " +0900";
            chunk += " <Record type=\"HKQuantityTypeIdentifierStepCount\" sourceName=\"";
            chunk += i % 2 ? "Apple Watch" : "iPhone";
            chunk +=
                "\" sourceVersion=\"17.4\" device=\"&lt;&lt;HKDevice: 0x280e6c8c0&gt;, "
                "name:iPhone, "
                "manufacturer:Apple Inc., model:iPhone, hardware:iPhone15,2, software:17.4&gt;\" "
                "unit=\"count\" creationDate=\"" +
                when + "\" startDate=\"" + when + "\" endDate=\"" + when + "\" value=\"" +
                QByteArray::number(i % 97 + 3) + "\"/>\n";
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk + "</HealthData>\n");
    }
    std::printf("\nImport\n\n| %-44s | %12s |\n|---|---|\n", "operation", "time");
    QElapsedTimer t;
    t.start();
    const imports::SourceRead read = imports::readAppleHealth(xml);
    std::printf("| %-44s | %9.0f ms |\n",
                qPrintable(QStringLiteral("Apple Health, 1,000,000 records, %1 MB")
                               .arg(QFileInfo(xml).size() / (1024 * 1024))),
                static_cast<double>(t.nsecsElapsed()) / 1e6);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("| %-44s | %9.1f MB |\n", "  peak memory of the reading process",
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("| %-44s | %12zu |\n", "  days read", read.days.size());

    // 3,650 days exported, then applied to an empty copy.
    const QString full = dir.filePath("qvzelta.nx1");
    QFile::copy(shipped, full);
    QFile::setPermissions(full, QFile::ReadOwner | QFile::WriteOwner);
    fill(full, 3650);
    QString csvPath = dir.filePath("export.csv");
    {
        RecordStore source(dir.path());
        csv::exportWalkRecords(source, csvPath);
    }
    QTemporaryDir emptyDir;
    QFile::copy(shipped, emptyDir.filePath("qvzelta.nx1"));
    QFile::setPermissions(emptyDir.filePath("qvzelta.nx1"), QFile::ReadOwner | QFile::WriteOwner);
    RecordStore empty(emptyDir.path());
    const QDateTime now(QDate(2030, 1, 1), QTime(9, 0));
    t.restart();
    const imports::ImportPlan plan =
        imports::planAgainst(empty, imports::readSource(csvPath, {}), now, false);
    const double planned = static_cast<double>(t.nsecsElapsed()) / 1e6;
    t.restart();
    imports::applyPlan(empty, plan, now);
    std::printf("| %-44s | %9.0f ms |\n", "3,650 days: read and plan", planned);
    std::printf("| %-44s | %9.0f ms |\n", "3,650 days: copy, then store in one transaction",
                static_cast<double>(t.nsecsElapsed()) / 1e6);
    return 0;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString shippedDb = QDir(QApplication::applicationDirPath()).filePath("../qvzelta.nx1");
    if (app.arguments().contains(QStringLiteral("--import-only"))) return importSection(shippedDb);
    QStringList sizes = app.arguments().mid(1);
    const bool stress = sizes.removeAll(QStringLiteral("--stress")) > 0;
    if (sizes.isEmpty()) sizes = {"3650", "36500"};
    if (stress) sizes << QStringLiteral("365000");
    const QString shipped = QDir(QApplication::applicationDirPath()).filePath("../qvzelta.nx1");
    const QString launcher = QDir(QApplication::applicationDirPath()).filePath("bench_launch");
    const QString plainLauncher =
        QDir(QApplication::applicationDirPath()).filePath("bench_launch_floor");
    // Launch to first paint as the launched program reports it (bench/firstpaint.h); each run
    // before it may prepare the folder.
    auto launchMs = [](const QString& program, const QStringList& args,
                       const std::function<void()>& before = {}) {
        std::vector<double> times;
        for (int i = 0; i < 7; ++i) {
            if (before) before();
            QProcess launch;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            launch.start(program,
                         QStringList(args) << QString::number(
                             std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            launch.waitForFinished(60000);
            times.push_back(launch.readAllStandardOutput().trimmed().toDouble());
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double plainLaunch = launchMs(plainLauncher, {});
    for (const QString& size : sizes) {
        const int days = size.toInt();
        QTemporaryDir dir;
        const QString db = dir.filePath("qvzelta.nx1");
        QFile::copy(shipped, db);
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        QDate next = fill(db, days);
        BenchClock clock;
        clock.now_ = QDateTime(next, QTime(20, 0, 0));
        QuietPrompter prompter;
        const int chaCount = sqlOnce(db);
        std::printf(
            "\n%d records, %d usage-log rows\n\n| %-44s | %12s | %12s | %6s |\n|---|---|---|---|\n",
            days, days * 2, "operation", "median", "floor", "ratio");

        const auto display =
            std::vector<std::pair<QString, std::vector<std::pair<const char*, sqlite3_int64>>>>{
                {queries::history().text, {}},
                {queries::currentChallenge().text, {{":cha_count", chaCount}}},
                {queries::months().text, {}},
                {queries::bestDays().text, {}},
                {queries::worstDays().text, {}},
                {queries::challenges().text, {}}};
        const double limit = physicalLimitMs(db, chaCount, 9);
        row("physical limit (durable insert + 6 screenfuls)", limit, 0);

        std::unique_ptr<TForm1> form;
        const double startup = medianMs(5, [&] {
            form.reset();
            form = std::make_unique<TForm1>(FormServices{dir.path(), &clock, &prompter});
        });
        row("startup (FormCreate to ready)", startup, 0);
        // One running copy per database: the window ends before another process starts on it.
        form.reset();
        row("launch to first paint (plain 11-tab Qt = floor)", launchMs(launcher, {dir.path()}),
            plainLaunch);
        {
            // The first start of a day takes the day's copy beside the start.
            row("  the day's first launch (takes its backup)",
                launchMs(launcher, {dir.path()},
                         [&] { QDir(backups::folderOf(db)).removeRecursively(); }),
                plainLaunch);
            row("backup alone (copy, check, name)",
                medianMs(3,
                         [&] {
                             QDir(backups::folderOf(db)).removeRecursively();
                             backups::make(db, clock.now_, backups::Kind::Manual);
                         }),
                0);
            QDir(backups::folderOf(db)).removeRecursively();
        }
        {
            // Every display query re-opened, as at startup with all pages on view.
            RecordStore bare(dir.path());
            const double full = medianMs(5, [&] { refreshAllViews(bare, chaCount); });
            row("full refresh (all six queries)", full, floorMs(db, display, 5));
        }
        row("durable commit of a record, rollback journal", commitMs(db, "DELETE", "EXTRA", 9), 0);
        row("durable commit of a record, write-ahead log", commitMs(db, "WAL", "FULL", 9), 0);
        form = std::make_unique<TForm1>(FormServices{dir.path(), &clock, &prompter});
        form->show();

        auto registerOne = [&](const QDate& d, int steps) {
            registerDay(*form, d, QString::number(steps), QStringLiteral("64.5"),
                        QStringLiteral("19.5"));
        };
        int extra = 0;
        const double newDay = medianMs(9, [&] { registerOne(next.addDays(++extra), 9000); });
        row("registration, new day", newDay, limit);
        const double sameDay = medianMs(9, [&] { registerOne(next.addDays(1), 9000 + extra++); });
        row("registration, existing day", sameDay, limit);
        const double refresh = medianMs(9, [&] { refreshAllViews(*form->store(), chaCount); });
        row("refresh of one day's change (data-entry page)", refresh, limit);
        const QString out = dir.filePath("export.txt");
        const double exportMs = medianMs(5, [&] { csv::exportWalkRecords(*form->store(), out); });
        row("CSV export of all records", exportMs, floorMs(db, {{queries::history().text, {}}}, 5));
        const double readMs = medianMs(5, [&] {
            form->store()->database().forEachRow(queries::history(), [](const StoredRow&) {});
        });
        row("  of which the rows read alone", readMs,
            floorMs(db, {{queries::history().text, {}}}, 5));
        form.reset();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("| %-44s | %9.1f MB | %12s | %6s |\n", "peak memory (whole run so far)",
                    static_cast<double>(usage.ru_maxrss) / 1024.0, "", "");
    }
    QProcess import;
    import.start(QApplication::applicationFilePath(), {QStringLiteral("--import-only")});
    import.waitForFinished(600000);
    std::printf("%s", import.readAllStandardOutput().constData());
    return 0;
}
