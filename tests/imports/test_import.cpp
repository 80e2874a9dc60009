/*
 * Runs imports of daily steps, weight and body fat through the command line, the planning
 * functions and the window's preview, then checks what ended up in the database. Command line
 * tests go through importOn, which gives back the status, the printed counts and the error text,
 * and stored reads the rows by plain SQL. Window tests open a preview, press its button and
 * compare the records. Tests of a refused, failed or cancelled import compare the database file
 * byte for byte before and after. Each test builds its own folder or window, so none relies on
 * another having run first.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "app/commandline.h"
#include "core/apperror.h"
#include "imports/importrun.h"
#include "store/backups.h"
#include "store/recordstore.h"
#include "support/testwindow.h"
#include "ui/datamanagement/importpreview.h"
#include "views/csvexport.h"

namespace {
const QString kHealth = QStringLiteral(ZELTAMORA_TESTS_DIR "/imports/fixtures/export.xml");
const QString kScale = QStringLiteral(ZELTAMORA_TESTS_DIR "/imports/fixtures/scale.csv");

struct Run {
    int status = 0;
    // Filled from printed lines such as "new=2", which becomes counts["new"] = 2.
    QMap<QString, int> counts;
    // The text of the error stream, where a refusal gives its reason.
    QString said;
};

// Calls the command line's entry point in this process, with the clock fixed at now, so "today" is
// what the test says it is. The arguments are taken by value because the program's name is put in
// front of them.
Run importOn(const TestFolder& folder, const QDateTime& now, QStringList arguments) {
    arguments.prepend("zeltamora");
    FakeClock clock(now);
    QString printed, said;
    QTextStream out(&printed), err(&said);
    Run run;
    run.status = commandline::run(arguments, folder.path(), clock, out, err);
    out.flush();
    for (const QString& line : printed.split(u'\n', Qt::SkipEmptyParts))
        if (!line.contains(u' '))  // a dry run's lines of the days follow the counts
            run.counts[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
    run.said = said;
    return run;
}

// One string a day in date order, as date|steps|weight|body fat|cha_count. In SQL, joining NULL to
// text gives NULL, so without ifnull a day lacking a weight would lose its whole line; with it the
// field is just empty. Weight and body fat are stored times ten thousand: 65.4 is 654000.
QStringList stored(const TestFolder& folder) {
    return sqlOn(
        folder.databasePath(),
        R"(SELECT rcd_dateInt||'|'||rcd_footstep||'|'||ifnull(rcd_weight,'')||'|'||ifnull(bfp,'')||'|'||cha_count FROM "qvzelta:qvrecord" ORDER BY rcd_date)");
}

// Stops the whole run on failure, since QVERIFY returns without a value and cannot be used in a
// function that gives back a string.
QString exported(RecordStore& store, const QString& path) {
    if (!csv::exportWalkRecords(store, path).written) qFatal("export failed");
    return path;
}
}  // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table of rows
// for the slot named without it.
class TestImport : public QObject {
    Q_OBJECT
  private slots:
    void appleHealthFromTheCommandLine() {
        TestFolder folder;
        const QDateTime now(QDate(2024, 5, 2), QTime(22, 0));
        // The profile records weight and body fat: 5/2 has no body fat, and is a day all the same.
        const Run dry = importOn(folder, now, {"--import", kHealth, "--dry-run"});
        QCOMPARE(dry.status, 0);
        QCOMPARE(dry.counts.value("new"), 2);
        QCOMPARE(dry.counts.value("skipped_missing"), 0);
        // value() gives 0 for a name that was not printed too, so the size is checked as well: a
        // count added or dropped shows here.
        QCOMPARE(dry.counts.size(), 9);
        QCOMPARE(stored(folder), QStringList());  // a dry run writes nothing

        // The same folder again: the dry run must have left both days still to be imported.
        const Run applied = importOn(folder, now, {"--import", kHealth});
        QCOMPARE(applied.status, 0);
        QCOMPARE(stored(folder),
                 QStringList({"20240501|5920|654000|215000|1", "20240502|1500|699893||1"}));
        // Copies of other kinds may be listed too, so one of this kind anywhere in the list is
        // enough.
        bool kept = false;
        for (const backups::Entry& e : backups::list(folder.databasePath()))
            kept = kept || e.kind == backups::Kind::BeforeImport;
        QVERIFY(kept);  // a copy made just before
    }

    void spreadsheetColumnsAndDaysAfterToday() {
        TestFolder folder;
        sqlOn(folder.databasePath(), R"(UPDATE "qvzelta:gbasic" SET use_bfp=0)");
        // Today is 5/2: 5/3 is after it, and its steps do not read anyway.
        const Run run = importOn(folder, QDateTime(QDate(2024, 5, 2), QTime(9, 0)),
                                 {"--import", kScale, "--encoding", "utf-8", "--csv-columns",
                                  "date=1,steps=2,weight=3"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.counts.value("new"), 2);
        // 5/3 fits two reasons but is counted once, as a future day, which leaves the single
        // invalid row below to the missing date.
        QCOMPARE(run.counts.value("skipped_future"), 1);
        QCOMPARE(run.counts.value("skipped_invalid"), 1);  // the row without a date
        // The file has a body fat column, but the columns given name only three, so that field
        // stays empty.
        QCOMPARE(stored(folder),
                 QStringList({"20240501|8012|654000||1", "20240502|9100|648000||1"}));
    }

    // Three imports into one folder, each meeting what the one before it left.
    void storedDaysAreKeptUnlessOverwrittenAndFinishedOnesNever() {
        TestFolder folder;
        // With the profile at cha_count 2, the stored 5/1 (cha_count 1) is the finished day and
        // 5/2 (cha_count 2) can still change.
        sqlOn(folder.databasePath(), R"(UPDATE "qvzelta:gbasic" SET use_bfp=0, cha_count=2)");
        sqlOn(
            folder.databasePath(),
            R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_footstep) VALUES )"
            R"((1,'2024-05-01 00:00:00',20240501,100),(2,'2024-05-02 00:00:00',20240502,200))");
        const QDateTime now(QDate(2024, 5, 2), QTime(9, 0));
        const QStringList arguments = {"--import", kScale, "--csv-columns",
                                       "date=1,steps=2,weight=3"};
        // 5/2's empty weight is filled; its steps differ and stay without --overwrite.
        const Run filled = importOn(folder, now, arguments);
        QCOMPARE(filled.counts.value("skipped_finished"), 1);
        QCOMPARE(filled.counts.value("changed"), 1);
        // 5/1 keeps its 100 steps and gets no weight, though the file has both. 5/2 keeps 200
        // steps against the file's 9100 and takes only the weight.
        QCOMPARE(stored(folder), QStringList({"20240501|100|||1", "20240502|200|648000||2"}));
        // The weight now agrees and only the steps differ, so there is nothing left to fill and
        // 5/2 is counted as kept.
        const Run kept = importOn(folder, now, arguments);
        QCOMPARE(kept.counts.value("kept"), 1);
        // Overwriting replaces the 200 steps of 5/2 by 9100 but still does not reach the finished
        // day.
        const Run overwritten = importOn(folder, now, QStringList(arguments) << "--overwrite");
        QCOMPARE(overwritten.counts.value("skipped_finished"), 1);
        QCOMPARE(overwritten.counts.value("changed"), 1);
        QCOMPARE(stored(folder),
                 QStringList({"20240501|100|||1", "20240502|9100|648000||2"}));  // 5/1 untouched
    }

    // Comparing two exports as bytes also catches a change in row order, quoting, encoding or line
    // ends, which a comparison of values would miss.
    void exportImportExportGivesTheSameBytes() {
        TestWindow w(QDateTime(QDate(2009, 10, 20), QTime(21, 0)));
        w.start();
        w.registerDay(QDate(2009, 10, 1), "8000", "65.5", "20.25", "朝 散歩、\"公園\"まで");
        // Zero steps are a value, not a missing one: this day must be among the three new ones
        // below.
        w.registerDay(QDate(2009, 10, 2), "0", "65", "19.5");
        // 3725 seconds are 1 h 2 min 5 s, so the next day is registered at another time of day
        // than the first two.
        w.clock.advanceSeconds(3725);
        w.registerDay(QDate(2009, 10, 20), "12345", "64.8", "21", "雨,のち晴れ");
        QTemporaryDir dir;
        const QString first = exported(*w.form->store(), dir.filePath("first.txt"));

        TestFolder empty;
        // No columns are given, so the program has to recognise its own export. The clock is a day
        // past the last record, which keeps 10/20 from being skipped as a future day.
        const Run run =
            importOn(empty, QDateTime(QDate(2009, 10, 21), QTime(8, 0)), {"--import", first});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.counts.value("new"), 3);
        RecordStore copy(empty.path());
        const QString second = exported(copy, dir.filePath("second.txt"));
        QCOMPARE(fileBytes(second), fileBytes(first));
    }

    void theOwnExportKeepsMemosAndTimesThroughThePreview() {
        TestWindow first(QDateTime(QDate(2009, 10, 20), QTime(21, 0)));
        first.start();
        first.registerDay(QDate(2009, 10, 1), "8000", "65.5", "20.25", "朝 散歩、\"公園\"まで");
        first.clock.advanceSeconds(3725);
        first.registerDay(QDate(2009, 10, 2), "9000", "65", "19.5", "雨,のち晴れ");
        QTemporaryDir dir;
        const QString file = exported(*first.form->store(), dir.filePath("walk.txt"));
        // An SQL expression read from both windows, so the rows can be compared directly; it takes
        // in the memo, the time of registering and the bmi.
        const QString columns = QStringLiteral(
            "rcd_dateInt||'|'||rcd_footstep||'|'||diary||'|'||rcd_date_time||'|'||bmi");

        // The second window's clock is days later, so an import that stamped its own time instead
        // of the file's would show in rcd_date_time.
        TestWindow second(QDateTime(QDate(2009, 11, 1), QTime(8, 0)));
        second.start();
        auto* preview = second.openImportPreview(file);
        QVERIFY(preview);
        QVERIFY(
            preview->findChild<QLabel*>("lblImportNotes")->text().contains("この記録の書き出し"));
        QTest::mouseClick(preview->findChild<QPushButton*>("btnImportApply"), Qt::LeftButton);
        // Checked before the records, so a failed import is reported with its message and not just
        // as missing rows.
        QCOMPARE(second.prompter.errors, QStringList());
        QCOMPARE(second.records(columns), first.records(columns));
    }

    void aCancelledImportWritesNothing() {
        TestFolder folder;
        RecordStore store(folder.path());
        const imports::SourceRead source = imports::readSource(kScale, {});
        const imports::ImportPlan plan =
            imports::planAgainst(store, source, QDateTime(QDate(2024, 5, 9), QTime(9, 0)), false);
        // With an empty plan the file would stay the same whether or not cancelling works.
        QVERIFY(!plan.writes().empty());
        const QByteArray before = fileBytes(folder.databasePath());
        // The callback answers false, which stops the import. A stop comes back as an empty
        // result, while a failed write throws AppError, as aFailedImportWritesNothing expects.
        const auto kept = imports::applyPlan(store, plan, QDateTime(QDate(2024, 5, 9), QTime(9, 0)),
                                             [](int, int) { return false; });
        QVERIFY(!kept);
        QCOMPARE(fileBytes(folder.databasePath()), before);
    }

    void importOnThePageAfterAPreview() {
        // The statement turns body fat off in the profile, and the preview then lists only steps
        // and weight for 5/1, although the file has a body fat for it.
        TestWindow w(QDateTime(QDate(2024, 5, 2), QTime(22, 0)),
                     R"(UPDATE "qvzelta:gbasic" SET use_bfp=0)");
        w.start();
        auto* preview = w.openImportPreview(kHealth);
        QVERIFY(preview && preview->isVisible());
        QTableWidget* days = preview->days();
        QCOMPARE(days->rowCount(), 2);
        QCOMPARE(days->item(0, 0)->text(), QStringLiteral("2024/05/01"));
        QCOMPARE(days->item(0, 1)->text(), QStringLiteral("新規"));
        QCOMPARE(days->item(0, 2)->text(), QStringLiteral("歩数 5920、体重 65.4"));
        QVERIFY(preview->findChild<QLabel*>("lblImportNotes")->text().contains("Apple Watch"));
        QCOMPARE(w.records(), QStringList());  // nothing before 取り込む
        QTest::mouseClick(preview->findChild<QPushButton*>("btnImportApply"), Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(w.records(), QStringList({"20240501|5920", "20240502|1500"}));
        QVERIFY(!preview->isVisible());                                      // closed
        // 5920 + 1500, the two days just imported.
        QCOMPARE(w.ui().edtNowFootstepSum->text(), QStringLiteral("7420"));  // progress updated
        QVERIFY(w.find<QLabel>("lblBackupStatus")->text().contains("取り込みました"));
    }

    void aPreviewCancelledWritesNothing() {
        TestWindow w(QDateTime(QDate(2024, 5, 2), QTime(22, 0)));
        w.start();
        const QByteArray before = fileBytes(w.db());
        auto* preview = w.openImportPreview(kScale);
        QVERIFY(preview);
        // The columns can be changed; each change gives a new preview.
        auto* weight = preview->findChild<QComboBox*>("cmbImportWeight");
        QCOMPARE(weight->currentText(), QStringLiteral("3: 体重(kg)"));
        auto* counts = preview->findChild<QLabel*>("lblImportCounts");
        const QString proposed = counts->text();
        // Setting the index from code does not send activated, which Qt keeps for a choice made by
        // the user, so the signal is emitted by hand on the next line.
        weight->setCurrentIndex(0);  // なし: the profile asks for weight, the days come without
        emit weight->activated(0);
        // Leaving out the weight changes what a day holds, not how many days are taken.
        QCOMPARE(counts->text(), proposed);
        QCOMPARE(preview->days()->item(0, 2)->text(),
                 QStringLiteral("歩数 8012、体重なし、体脂肪率 21.5、メモ \"朝\""));
        QTest::mouseClick(preview->findChild<QPushButton*>("btnImportCancel"), Qt::LeftButton);
        QCOMPARE(fileBytes(w.db()), before);
        QCOMPARE(w.records(), QStringList());
    }

    void aFailedImportWritesNothing() {
        // Five hundred days on a disk that fills up part of the way through.
        QTemporaryDir dir;
        const QString csv = dir.filePath("days.csv");
        {
            // The inner block closes the file, and so flushes it, before readSource opens it.
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("date,steps,weight,body fat\n");
            // The days run from 2008-01-01 to 2009-05-14, before the clock's 2010-01-01, so none
            // is skipped as future and the plan holds 500 new ones.
            for (int i = 0; i < 500; ++i)
                f.write(QStringLiteral("%1,%2,65,20\n")
                            .arg(QDate(2008, 1, 1).addDays(i).toString("yyyy-MM-dd"))
                            .arg(8000 + i)
                            .toUtf8());
        }
        TestFolder folder;
        RecordStore store(folder.path());
        const QDateTime now(QDate(2010, 1, 1), QTime(9, 0));
        const imports::ImportPlan plan =
            imports::planAgainst(store, imports::readSource(csv, {}), now, false);
        QCOMPARE(plan.count(imports::Outcome::New), 500);
        const QByteArray before = fileBytes(folder.databasePath());
        // The limit is in pages, taken here as 4096 bytes: a file of 81920 bytes has 20 and may
        // grow to 22. That is too little for 500 days, so the write fails after it has begun.
        store.database().setPageLimit(static_cast<int>(before.size() / 4096) + 2);
        QVERIFY_THROWS_EXCEPTION(AppError, imports::applyPlan(store, plan, now));
        // Days written before the space ran out must be undone as well.
        QCOMPARE(fileBytes(folder.databasePath()), before);
    }

    // Each row is a command that must fail. The flag is true only for the last, whose arguments
    // are valid, so that its failure can come only from the copy.
    void theCommandLineRefusesWhatItCannotRead_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("noRoomForTheCopy");
        QTest::newRow("unknown encoding")
            << QStringList{"--import", kScale, "--encoding", "latin9"} << false;
        QTest::newRow("columns without a date")
            << QStringList{"--import", kScale, "--csv-columns", "steps=2"} << false;
        QTest::newRow("a missing file")
            << QStringList{"--import", "/nonexistent/export.xml"} << false;
        // Planned and counted, then the copy before the import cannot be made.
        QTest::newRow("no folder for the copy") << QStringList{"--import", kScale} << true;
    }
    void theCommandLineRefusesWhatItCannotRead() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, noRoomForTheCopy);
        TestFolder folder;
        if (noRoomForTheCopy) {
            // Opening for writing creates a plain file, and no folder of the same name can then be
            // made beside it.
            QFile blocker(QDir(folder.path()).filePath("backups"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder would be
        }
        const QByteArray before = fileBytes(folder.databasePath());
        const Run run = importOn(folder, QDateTime(QDate(2024, 5, 2), QTime(9, 0)), arguments);
        QCOMPARE(run.status, 1);
        // One line break means the reason is a single line.
        QCOMPARE(run.said.count(u'\n'), 1);
        // importOn would keep any printed line without a space, so an empty map also rules out
        // counts printed before the copy failed. The extra parentheses keep the macro from
        // splitting at the comma of the template arguments.
        QCOMPARE(run.counts, (QMap<QString, int>()));  // no counts for what did not happen
        QCOMPARE(fileBytes(folder.databasePath()), before);
    }

    // A dry run must work while the window has the database open, and leave no trace in its
    // folder; the same command without --dry-run must be refused.
    void aDryRunWorksBesideTheOpenWindow() {
        const QDateTime now(QDate(2024, 5, 2), QTime(22, 0));
        TestWindow w(now);
        w.start();
        const QByteArray before = fileBytes(w.db());
        // Hidden files are listed too, so a lock or journal file left behind would show as a new
        // name.
        const QStringList names = QDir(w.folder.path()).entryList(QDir::Files | QDir::Hidden);
        const Run dry = importOn(w.folder, now, {"--import", kHealth, "--dry-run"});
        QVERIFY2(dry.status == 0, qPrintable(dry.said));
        QCOMPARE(dry.counts.value("new"), 2);
        QCOMPARE(fileBytes(w.db()), before);
        QCOMPARE(QDir(w.folder.path()).entryList(QDir::Files | QDir::Hidden), names);
        for (const backups::Entry& e : backups::list(w.db()))
            QVERIFY(e.kind != backups::Kind::BeforeImport);
        // Writing still waits for the window to close.
        const Run applied = importOn(w.folder, now, {"--import", kHealth});
        QCOMPARE(applied.status, 1);
        // The refusal has to say that the program is running (起動中), not just fail.
        QVERIFY2(applied.said.contains("起動中"), qPrintable(applied.said));
        QCOMPARE(w.records(), QStringList());
    }
};

// Supplies main() with the application object that the widgets need. The include after it brings
// in the meta-object code, needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestImport)
#include "test_import.moc"
