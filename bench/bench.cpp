// Measures the real program over N days of records, each figure interleaved with its floor: the
// same work done the simplest fast way (floors.c, a plain Qt window for the launch).
// Usage: bench [N ...] [--stress] [--tsv] [--only KEY,...]   (default 3650 36500; --stress adds
// 365000); run under QT_QPA_PLATFORM=offscreen.
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "app/commandline.h"
#include "core/clock.h"
#include "firstpaint.h"
#include "floors.h"
#include "imports/importrun.h"
#include "imports/importsources.h"
#include "models/viewrefresh.h"
#include "store/backups.h"
#include "store/namedqueries.h"
#include "store/recordstore.h"
#include "support/testwindow.h"
#include "ui/dataentry/datapage.h"
#include "ui/window/prompter.h"
#include "ui/window/tform1.h"
#include "views/csvexport.h"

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

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Milliseconds a body takes; a body that reports its own figure returns it instead.
using Timed = std::function<std::optional<double>()>;
double timeOf(const Timed& body) {
    QElapsedTimer t;
    t.start();
    const std::optional<double> own = body();
    return own ? *own : static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// A B A B …: the program and its floor take turns, so a machine that slows down or speeds up
// meanwhile moves both; the medians of each.
std::pair<double, double> interleaved(int runs, const Timed& program, const Timed& floor) {
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(timeOf(program));
        b.push_back(timeOf(floor));
    }
    return {median(a), median(b)};
}

Timed untimed(const std::function<void()>& body) {
    return [body]() -> std::optional<double> {
        body();
        return std::nullopt;
    };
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
            // Weighed on most days, with gaps of every length: a day, a week, a month.
            const bool weighed = i % 7 != 6 && i % 30 >= 2 && i % 365 >= 31;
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

// The keys to measure (--only a,b); empty: every one.
QStringList onlyKeys;
bool wanted(const char* key) {
    return onlyKeys.isEmpty() || onlyKeys.contains(QString::fromLatin1(key));
}

struct Figure {
    int size;
    QString key;
    double ms;
    std::optional<double> floor;  // none: a figure without a floor (memory)
    QString floorName;
};

// A copy of the database beside it, opened through the C API with the program's journal.
sqlite3* openFloorCopy(const QString& path, const QString& copy) {
    QFile::remove(copy);
    QFile::copy(path, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA", nullptr, nullptr,
                 nullptr);
    return db;
}

int challengeOf(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, R"(SELECT cha_count FROM "qvzelta:gbasic")", -1, &s, nullptr);
    const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return count;
}

// The figures that could not be measured: the bench then fails, naming them, rather than print
// a figure it never measured.
QStringList failures;
void fail(const QString& what) {
    if (!failures.contains(what)) failures << what;
    std::fprintf(stderr, "not measured: %s\n", qPrintable(what));
}

void check(int floorResult, const char* what) {
    if (floorResult != 0) fail(QStringLiteral("the floor of %1").arg(QLatin1String(what)));
}

// The numbers a child printed on one line, once it ended by itself within the time; a child that
// timed out, crashed or printed fewer numbers fails the figure (each is then 0).
std::vector<double> childFigures(QProcess& child, int timeoutMs, const QString& what,
                                 std::size_t count) {
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        fail(QStringLiteral("%1 (no end within %2 s)").arg(what).arg(timeoutMs / 1000));
        return std::vector<double>(count, 0);
    }
    const QList<QByteArray> printed = child.readAllStandardOutput().simplified().split(' ');
    std::vector<double> figures;
    for (const QByteArray& number : printed) {
        bool ok = false;
        const double figure = number.toDouble(&ok);
        if (ok && figure >= 0) figures.push_back(figure);
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        figures.size() != count) {
        fail(QStringLiteral("%1 (the child ended with %2)").arg(what).arg(child.exitCode()));
        return std::vector<double>(count, 0);
    }
    return figures;
}

double childFigure(QProcess& child, int timeoutMs, const QString& what) {
    return childFigures(child, timeoutMs, what, 1).front();
}

// Launch to first paint as the launched program reports it (bench/firstpaint.h).
Timed launchOf(const QString& program, const QStringList& args) {
    return [program, args]() -> std::optional<double> {
        QProcess launch;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        environment.insert(
            QStringLiteral("ZELTAMORA_BENCH_STARTED_NS"),
            QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        launch.setProcessEnvironment(environment);
        launch.start(program, args);
        return childFigure(launch, 120000, QStringLiteral("launch of ") + program);
    };
}

QString besideProgram(const char* name) {
    return QDir(QApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

// A window with every page shown once and closed again, in a process of its own: its peak
// resident memory in MB and the milliseconds its closing took. The program's window over the
// folder, or (no folder) the plain window.
std::vector<double> pagesPeakMbAndClose(const QString& folder) {
    QProcess pages;
    if (folder.isEmpty())
        pages.start(besideProgram("bench_launch_floor"), {QStringLiteral("--pages")});
    else
        pages.start(QApplication::applicationFilePath(), {QStringLiteral("--pages-only"), folder});
    return childFigures(pages, 600000,
                        folder.isEmpty() ? QStringLiteral("peak memory of the plain window")
                                         : QStringLiteral("peak memory of every page"),
                        2);
}

// Every page and every chart a page can show (each grouping), then the window closed.
int pagesOnly(const QString& folder) {
    BenchClock clock;
    clock.now_ = QDateTime::currentDateTime();
    QuietPrompter prompter;
    QElapsedTimer closing;
    {
        TForm1 form(FormServices{folder, &clock, &prompter});
        form.show();
        QTabWidget* tabs = form.pages();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (QComboBox* grouping : tabs->widget(i)->findChildren<QComboBox*>()) {
                if (!grouping->objectName().endsWith(u"ChartGrouping")) continue;
                for (int choice = 1; choice < grouping->count(); ++choice) {
                    grouping->setCurrentIndex(choice);
                    QApplication::processEvents();
                }
            }
        }
        closing.start();
    }
    std::printf("%.1f %.1f\n", peakMegabytes(), static_cast<double>(closing.nsecsElapsed()) / 1e6);
    return 0;
}

// An Apple Health export of a million step records (a phone and a watch, about 350 MB).
void writeHealthExport(const QString& xml) {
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
            "\" sourceVersion=\"17.4\" device=\"&lt;&lt;HKDevice: 0x280e6c8c0&gt;, name:iPhone, "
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

std::vector<FloorKind> exportKinds() {
    std::vector<FloorKind> kinds;
    for (const ResultColumn& column : queries::history().columns) {
        switch (column.kind) {
            case FieldKind::Integer:
                kinds.push_back(FloorInteger);
                break;
            case FieldKind::Decimal4:
                kinds.push_back(FloorDecimal4);
                break;
            case FieldKind::DateTime:
                kinds.push_back(FloorDateTime);
                break;
            default:
                kinds.push_back(FloorText);
                break;
        }
    }
    return kinds;
}

std::vector<Figure> measureSize(int days, const QString& shipped) {
    std::vector<Figure> figures;
    QTemporaryDir dir;
    const QString db = dir.filePath("qvzelta.nx1");
    QFile::copy(shipped, db);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    const QDate next = fill(db, days);
    const int challenge = challengeOf(db);
    BenchClock clock;
    clock.now_ = QDateTime(next, QTime(20, 0, 0));
    QuietPrompter prompter;
    auto add = [&](const char* key, std::pair<double, double> times, const char* floorName) {
        figures.push_back({days, QString::fromLatin1(key), times.first, times.second,
                           QString::fromUtf8(floorName)});
    };

    // The launch first, while no window holds the database.
    if (wanted("launch"))
        add("launch",
            interleaved(7,
                        launchOf(besideProgram("bench_launch"), {QStringLiteral("--database"), db}),
                        launchOf(besideProgram("bench_launch_floor"), {})),
            "plain 11-tab Qt window");
    if (wanted("peak-rss-all-pages")) {
        std::vector<double> program, plain, programClose, plainClose;
        for (int i = 0; i < 3; ++i) {
            const std::vector<double> own = pagesPeakMbAndClose(dir.path());
            const std::vector<double> floor = pagesPeakMbAndClose({});
            program.push_back(own[0]);
            programClose.push_back(own[1]);
            plain.push_back(floor[0]);
            plainClose.push_back(floor[1]);
        }
        figures.push_back({days, QStringLiteral("peak-rss-all-pages"), median(program),
                           median(plain), QStringLiteral("MB; plain 11-tab Qt window, same tabs")});
        figures.push_back({days, QStringLiteral("close-after-all-pages"), median(programClose),
                           median(plainClose), QStringLiteral("the plain window closed")});
    }

    // The day's copy taken before, and the start's check awaited: nothing runs beside the
    // figures but what they measure.
    backups::make(db, clock.now_, backups::Kind::Automatic);
    auto form = std::make_unique<TForm1>(FormServices{dir.path(), &clock, &prompter});
    form->show();
    while (form->startPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QTabWidget* tabs = form->pages();
    QWidget* dataEntry = tabs->widget(0);
    const QString floorDb = dir.filePath("floor.nx1");
    sqlite3* floor = openFloorCopy(db, floorDb);
    const QByteArray lookup = queries::dayRecord().text.toUtf8();
    const QByteArray insert = queries::walkRecordInsert().text.toUtf8();
    const QByteArray sums = queries::challengeSums().text.toUtf8();
    const QByteArray route = queries::routeProgress().text.toUtf8();
    const RegistrationStatements statements{lookup.constData(), insert.constData(),
                                            sums.constData(), route.constData()};
    int extra = 0;
    int floorExtra = 0;
    auto registerNewDay = [&] {
        registerDay(*form, next.addDays(++extra), QStringLiteral("9000"), QStringLiteral("64.5"),
                    QStringLiteral("19.5"));
    };
    // As a user registers a day: the two clicks are timed, each with the painting it does at
    // once (a pressed button repaints what changed); what the window paints between them and the
    // typing of the values are the user's time, as on a real desktop.
    const DataPage& ui = form->dataPage();
    const Timed userRegistersNewDay = [&]() -> std::optional<double> {
        const QDate day = next.addDays(++extra);
        QElapsedTimer t;
        t.start();
        ui.MonthCalendar1->setSelectedDate(day);
        emit ui.MonthCalendar1->clicked(day);
        double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        QApplication::processEvents();
        ui.edtRFootstep->setText(QStringLiteral("9000"));
        ui.edtRWeight->setText(QStringLiteral("64.5"));
        ui.edtRBFP->setText(QStringLiteral("19.5"));
        ui.edtRDiary->setText({});
        QApplication::processEvents();
        t.restart();
        QTest::mouseClick(ui.btnWalkRecord, Qt::LeftButton);
        ms += static_cast<double>(t.nsecsElapsed()) / 1e6;
        QApplication::processEvents();
        return ms;
    };
    auto floorNewDay = [&] {
        const QDate d = next.addDays(++floorExtra);
        check(floorRegister(floor, &statements, d.year() * 10000 + d.month() * 100 + d.day(),
                            challenge),
              "registration");
    };
    if (wanted("registration"))
        add("registration", interleaved(21, userRegistersNewDay, untimed(floorNewDay)),
            "the same statements through the C API");

    // A page shown right after a registration on the data-entry page; each page was built
    // once before, so the figure is what a registration leaves it to do.
    auto pageAfterRegistration = [&](const char* pageName, const NamedQuery& query,
                                     const char* key) {
        if (!wanted(key)) return;
        QWidget* page = form->findChild<QWidget*>(QString::fromLatin1(pageName));
        tabs->setCurrentWidget(page);
        QApplication::processEvents();
        const QByteArray text = query.text.toUtf8();
        const Timed show = [&]() -> std::optional<double> {
            tabs->setCurrentWidget(dataEntry);
            QApplication::processEvents();
            registerNewDay();
            QElapsedTimer t;
            t.start();
            tabs->setCurrentWidget(page);
            QApplication::processEvents();
            return static_cast<double>(t.nsecsElapsed()) / 1e6;
        };
        add(key, interleaved(7, show, untimed([&] {
                                 check(floorScreenful(floor, text.constData(), 30), key);
                             })),
            "one screenful of its query through the C API");
        tabs->setCurrentWidget(dataEntry);
    };
    pageAfterRegistration("tabFootstepChart", queries::months(), "months-page-after-registration");
    pageAfterRegistration("tabChallengRecord", queries::challenges(),
                          "challenges-page-after-registration");

    const QString out = dir.filePath("export.csv");
    const QString floorOut = dir.filePath("floor.csv");
    const std::vector<FloorKind> kinds = exportKinds();
    const QByteArray history = queries::history().text.toUtf8();
    const QByteArray header = csv::Cp932Writer().encodeLine(csv::kHeader);
    if (wanted("export"))
        add("export",
            interleaved(
                5, untimed([&] { csv::exportWalkRecords(*form->store(), out); }), untimed([&] {
                    check(
                        floorExport(db.toUtf8().constData(), history.constData(), kinds.data(),
                                    static_cast<int>(kinds.size()), header.constData(),
                                    static_cast<int>(header.size()), floorOut.toUtf8().constData()),
                        "export");
                })),
            "C: same query, formatting, code page 932, write, sync, rename");
    if (fileBytes(out) != fileBytes(floorOut))
        std::fprintf(stderr, "the export's floor wrote other bytes than the program\n");

    // The position as a script reads it, beside the window that holds the file.
    if (wanted("status")) {
        const QByteArray path = db.toUtf8();
        const QByteArray profile = queries::profileTable().text.toUtf8();
        const QByteArray sumsText = queries::challengeSums().text.toUtf8();
        const QByteArray pace = queries::paceRecords().text.toUtf8();
        const QByteArray routeText = queries::routeTable().text.toUtf8();
        const char* const texts[] = {profile.constData(), sumsText.constData(), pace.constData(),
                                     routeText.constData()};
        const QByteArray challengeText = QByteArray::number(challenge);
        const QDate today = clock.now_.date();
        auto iso = [](const QDate& d) { return d.toString(Qt::ISODate).toLatin1() + " 00:00:00"; };
        const QByteArray windowStart = iso(today.addDays(-28)), todayText = iso(today),
                         tomorrow = iso(today.addDays(1));
        const FloorParam params[] = {{":cha_count", challengeText.constData()},
                                     {":window_start", windowStart.constData()},
                                     {":today", todayText.constData()},
                                     {":tomorrow", tomorrow.constData()}};
        const QStringList arguments{"zeltamora", "--status", "--database", db};
        add("status",
            interleaved(7, untimed([&] {
                            QString printed, said;
                            QTextStream printing(&printed), telling(&said);
                            if (commandline::run(arguments, dir.path(), clock, printing, telling) !=
                                0)
                                fail(QStringLiteral("--status: ") + said);
                        }),
                        untimed([&] {
                            check(floorStatus(path.constData(), texts, 4, params, 4), "status");
                        })),
            "C: read-only open, one read transaction, the same statements");
    }

    const QString floorCopy = dir.filePath("floor-backup.nx1");
    if (wanted("backup"))
        add("backup",
            interleaved(5, untimed([&] {
                            QDir(backups::folderOf(db)).removeRecursively();
                            backups::make(db, clock.now_, backups::Kind::Manual);
                        }),
                        untimed([&] {
                            QFile::remove(floorCopy);
                            check(floorBackup(db.toUtf8().constData(),
                                              floorCopy.toUtf8().constData()),
                                  "backup");
                        })),
            "SQLite's backup API, integrity_check, sync, rename");
    QDir(backups::folderOf(db)).removeRecursively();
    sqlite3_close(floor);
    return figures;
}

Figure importFigure(int size) {
    QTemporaryDir dir;
    const QString xml = dir.filePath("export.xml");
    writeHealthExport(xml);
    const QByteArray path = xml.toUtf8();
    const auto times = interleaved(
        5, untimed([&] { imports::readAppleHealth(xml); }),
        untimed([&] { check(floorHealthDays(path.constData()) < 0 ? -1 : 0, "the import"); }));
    return {size, QStringLiteral("import-apple-health"), times.first, times.second,
            QStringLiteral("C reader with expat, 1,000,000 step records")};
}

// A year of minutes as Zepp Life exports them (ACTIVITY_MINUTE): 525,600 rows.
void writeMinuteCsv(const QString& path) {
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    QByteArray text = "date,time,steps\n";
    text.reserve(11 << 20);  // the whole file in one allocation
    const QDate first(2026, 1, 1);
    for (int minute = 0; minute < 525600; ++minute) {
        text.append(first.addDays(minute / 1440).toString(Qt::ISODate).toLatin1());
        text.append(',');
        text.append(QTime(0, 0).addSecs(minute % 1440 * 60).toString("HH:mm").toLatin1());
        text.append(',');
        text.append(QByteArray::number(minute % 23 * 7));
        text.append('\n');
    }
    out.write(text);
}

Figure minuteCsvFigure(int size) {
    QTemporaryDir dir;
    const QString csv = dir.filePath("ACTIVITY_MINUTE_1767225600000.csv");
    writeMinuteCsv(csv);
    const QByteArray path = csv.toUtf8();
    const auto times = interleaved(
        5, untimed([&] {
            if (imports::readSource(csv, {}).days.size() != 365) fail("the minute CSV's days");
        }),
        untimed([&] { check(floorMinuteCsvDays(path.constData()) == 365 ? 0 : -1, "the CSV"); }));
    return {size, QStringLiteral("import-minute-csv"), times.first, times.second,
            QStringLiteral("C reader of the rows, steps summed per day")};
}

void printTable(const std::vector<Figure>& figures) {
    int size = -1;
    for (const Figure& f : figures) {
        if (f.size != size) {
            size = f.size;
            std::printf(
                "\n%d records\n\n| %-36s | %10s | %10s | %6s | %s |\n|---|---|---|---|---|\n", size,
                "figure", "median", "floor", "ratio", "floor is");
        }
        if (f.key.startsWith(u"peak-rss")) {
            std::printf("| %-36s | %7.1f MB | %7.1f MB | %6.2f | %s |\n", qPrintable(f.key), f.ms,
                        f.floor.value_or(0), f.floor ? f.ms / *f.floor : 0.0,
                        qPrintable(f.floorName));
            continue;
        }
        std::printf("| %-36s | %7.2f ms | %7.2f ms | %6.2f | %s |\n", qPrintable(f.key), f.ms,
                    *f.floor, *f.floor > 0 ? f.ms / *f.floor : 0.0, qPrintable(f.floorName));
    }
}

void printTsv(const std::vector<Figure>& figures) {
    for (const Figure& f : figures) {
        std::printf("%d\t%s\t%.3f\t%s\t%s\n", f.size, qPrintable(f.key), f.ms,
                    f.floor ? qPrintable(QString::number(*f.floor, 'f', 3)) : "",
                    qPrintable(f.floorName));
    }
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QStringLiteral("--pages-only")) return pagesOnly(args.value(1));
    const bool stress = args.removeAll(QStringLiteral("--stress")) > 0;
    const bool tsv = args.removeAll(QStringLiteral("--tsv")) > 0;
    if (const qsizetype only = args.indexOf(QStringLiteral("--only")); only >= 0) {
        onlyKeys = args.value(only + 1).split(u',');
        args.remove(only, 2);
    }
    if (args.isEmpty()) args = {"3650", "36500"};
    if (stress) args << QStringLiteral("365000");
    const QString shipped = besideProgram("../qvzelta.nx1");
    std::vector<Figure> figures;
    for (const QString& size : args) {
        const std::vector<Figure> some = measureSize(size.toInt(), shipped);
        figures.insert(figures.end(), some.begin(), some.end());
    }
    if (wanted("import-apple-health")) figures.push_back(importFigure(args.last().toInt()));
    if (wanted("import-minute-csv")) figures.push_back(minuteCsvFigure(args.last().toInt()));
    if (tsv)
        printTsv(figures);
    else
        printTable(figures);
    if (!failures.isEmpty()) {
        std::fprintf(stderr, "the bench failed; not measured: %s\n",
                     qPrintable(failures.join(QStringLiteral("; "))));
        return 1;
    }
    return 0;
}
