// The exports of the programs people already use, each imported with no hand-set columns under
// the new-user profile (weight and body fat ticked): from the command line and on the preview.

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <ctime>

#include "app/commandline.h"
#include "imports/formats.h"
#include "imports/importsources.h"
#include "support/testwindow.h"
#include "support/zipwriter.h"
#include "ui/datamanagement/importpreview.h"

namespace {
const QString kFixtures = QStringLiteral(ZELTAMORA_TESTS_DIR "/imports/fixtures/");

void arrange(const QString& databasePath, const QString& statements) {
    for (const QString& statement : statements.split(u';', Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty()) sqlOn(databasePath, statement);
}

// The file a row names: a fixture as it is, "zip:NAME" the Apple Health fixture zipped under
// that name beside the clinical document the phone also writes, "db:NAME.sql" an SQLite
// database made from the statements ("wal-db:" one in write-ahead-log mode).
QString sourceFile(const QString& source, const QTemporaryDir& dir) {
    if (source.startsWith(u"zip:")) {
        const QString path = dir.filePath(QStringLiteral("export.zip"));
        testzip::write(path, {{QStringLiteral("apple_health_export/export_cda.xml"),
                               "<?xml version=\"1.0\"?><ClinicalDocument/>"},
                              {QStringLiteral("apple_health_export/") + source.mid(4),
                               fileBytes(kFixtures + QStringLiteral("export.xml"))}});
        return path;
    }
    // "dirzip:NAME": the fixture folder NAME zipped as its product writes it, paths kept;
    // "hczip:NAME.sql": a database made from the statements, zipped as Health Connect names it
    // ("hcdb:NAME.sql": the same database taken out of its zip).
    if (source.startsWith(u"dirzip:") || source.startsWith(u"hczip:") ||
        source.startsWith(u"hcdb:")) {
        std::vector<std::pair<QString, QByteArray>> entries;
        if (!source.startsWith(u"dirzip:")) {
            const QString db = dir.filePath(QStringLiteral("health_connect_export.db"));
            arrange(db, QString::fromUtf8(fileBytes(kFixtures + source.section(u':', 1)))
                            .split(u'\n')
                            .filter(QRegularExpression(QStringLiteral("^(?!--)")))
                            .join(u'\n'));
            if (source.startsWith(u"hcdb:")) return db;
            entries.push_back({QStringLiteral("health_connect_export.db"), fileBytes(db)});
            QFile::remove(db);
        } else {
            const QDir root(kFixtures + source.section(u':', 1));
            for (QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
                 it.hasNext();) {
                const QString file = it.next();
                entries.push_back({root.relativeFilePath(file), fileBytes(file)});
            }
        }
        const QString path = dir.filePath(QStringLiteral("export.zip"));
        testzip::write(path, entries);
        return path;
    }
    if (source.startsWith(u"db:") || source.startsWith(u"wal-db:")) {
        const QString path = dir.filePath(QStringLiteral("Gadgetbridge"));
        if (source.startsWith(u"wal-db:")) sqlOn(path, QStringLiteral("PRAGMA journal_mode=WAL"));
        QStringList lines;
        for (const QString& line :
             QString::fromUtf8(fileBytes(kFixtures + source.section(u':', 1))).split(u'\n'))
            if (!line.trimmed().startsWith(u"--")) lines << line;
        arrange(path, lines.join(u'\n'));
        return path;
    }
    return kFixtures + source;
}

QStringList stored(const QString& databasePath) {
    return sqlOn(
        databasePath,
        R"(SELECT rcd_dateInt||'|'||rcd_footstep||'|'||ifnull(rcd_weight,'')||'|'||ifnull(bfp,'') FROM "qvzelta:qvrecord" ORDER BY rcd_date)");
}

// "new=3 skipped_replaced=3": the counts that are not zero.
QString countsOf(const QString& printed) {
    QStringList nonZero;
    for (const QString& line : printed.split(u'\n', Qt::SkipEmptyParts))
        if (!line.endsWith(u"=0")) nonZero << line;
    return nonZero.join(u' ');
}

struct Run {
    int status = 0;
    QString out;
    QString err;
};

Run runCommandLine(const QString& databaseFolder, const QDateTime& now, QStringList arguments) {
    arguments.prepend(QStringLiteral("zeltamora"));
    FakeClock clock(now);
    Run run;
    QTextStream out(&run.out), err(&run.err);
    run.status = commandline::run(arguments, databaseFolder, clock, out, err);
    out.flush();
    err.flush();
    return run;
}

// Two days a phone's steps made: no weight, no body fat.
const QString kPhoneDays = QStringLiteral(
    R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,)"
    R"(rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,rcd_age,diary,)"
    R"(rcd_date_time) VALUES (1,'2026-11-27 00:00:00',20261127,'金','2026/11',5000,8000,)"
    R"(625000,70,35000,1700000,40,'','2026-11-27 21:00:00'),(1,'2026-11-28 00:00:00',)"
    R"(20261128,'土','2026/11',6000,8000,750000,70,42000,1700000,40,'','2026-11-28 21:00:00'))");
}  // namespace

class TestImportFormats : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // Days of a watch's samples are local days: read here in Tokyo.
        qputenv("TZ", kTokyoZone);
        tzset();
    }

    void eachFormatFromTheCommandLine_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("arranged");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QStringList>("days");  // date|steps|weight|body fat, as stored
        QTest::addColumn<QString>("noted");     // a part of the preview's notes
        const QDateTime december(QDate(2026, 12, 1), QTime(8, 0));
        // The all-sources row (-2) is the day's total; a day without one takes its largest source.
        QTest::newRow("Samsung Health step_daily_trend")
            << "samsung_step_daily_trend.csv" << december << QString() << "new=3 skipped_replaced=3"
            << QStringList{"20261128|6850||", "20261129|4500||", "20261130|7000||"}
            << "Samsung Health の歩数";
        // One row a device and day; the device of all sources (the combined row, wherever it
        // stands among the day's rows) is the day's total, else the largest device.
        QTest::newRow("Samsung Health pedometer_day_summary")
            << "samsung_pedometer_day_summary.csv" << december << QString()
            << "new=3 skipped_replaced=4"
            << QStringList{"20261128|11691||", "20261129|4200||", "20261130|5100||"}
            << "Samsung Health の歩数 (pedometer_day_summary)";
        // Weighings in UTC with the place's offset beside them: a 06:40 weighing in Japan is
        // on its own day there; the day's last weighing, the morning's body fat.
        QTest::newRow("Samsung Health weight after a phone")
            << "samsung_weight.csv" << december << kPhoneDays << "changed=1 skipped_missing=1"
            << QStringList{"20261127|5000||", "20261128|6000|620000|221000"}
            << "形式: Samsung Health の測定 (weight など)";
        // Floats rounded half to even to four decimals; a weight alone makes no day.
        QTest::newRow("Google Fit daily metrics")
            << "google_fit_daily_metrics.csv" << december << QString() << "new=3 skipped_missing=1"
            << QStringList{"20261126|5321||", "20261127|8012|644000|", "20261129|9120|641234|"}
            << "Google Fit の日ごとの記録";
        // A scale completes the days a phone made, without 上書き; the day's last weighing wins.
        QTest::newRow("openScale after a phone")
            << "openscale.csv" << december << kPhoneDays << "changed=2 skipped_replaced=1"
            << QStringList{"20261127|5000|624000|235000", "20261128|6000|620000|230000"}
            << "形式: openScale";
        // A title line above the header, quoted thousands, a second table after a blank line.
        QTest::newRow("dashboard with a title line")
            << "dashboard_activities.csv" << december << QString() << "new=2"
            << QStringList{"20261127|8123||", "20261128|12345||"} << "7 行目から後は別の表のため";
        QTest::newRow("Japanese spreadsheet in code page 932")
            << "japanese_cp932.csv" << december << QString() << "new=3"
            << QStringList{"20261102|8200|620000|230000", "20261103|7500|618000|229000",
                           "20261104|9001|616000|228000"}
            << "見出し: 2 行目";
        QTest::newRow("tab separated, 測定日")
            << "health_tab.txt" << december << QString() << "new=1 skipped_missing=1"
            << QStringList{"20261105|6543|615000|227000"} << "区切り: タブ";
        QTest::newRow("semicolons and decimal commas")
            << "semicolon.csv" << december << QString() << "new=2"
            << QStringList{"20261107|7412|625000|231000", "20261108|8020|622500|230000"}
            << "区切り: セミコロン";
        // Per-minute samples summed per Tokyo day and device; the device with more steps.
        QTest::newRow("Gadgetbridge database")
            << "db:gadgetbridge.sql" << december << QString() << "new=2"
            << QStringList{"20261127|5500||", "20261128|1200||"} << "\"Mi Band 4\" 5500 歩";
        QTest::newRow("Gadgetbridge database in WAL mode")
            << "wal-db:gadgetbridge.sql" << december << QString() << "new=2"
            << QStringList{"20261127|5500||", "20261128|1200||"}
            << "機器: \"Mi Band 4\"、\"Amazfit Bip\"";
        QTest::newRow("Withings data export, weights in pounds")
            << "dirzip:withings" << december << QString() << "new=2"
            << QStringList{"20261126|4321|625957|", "20261127|8765|624143|"} << "Withings";
        // The steps file alone: its name says its "value" is steps.
        QTest::newRow("Withings steps on their own")
            << "withings/aggregates_steps.csv" << december << QString() << "new=2"
            << QStringList{"20261126|4321||", "20261127|8765||"} << "Withings の歩数";
        // Minutes in UTC summed per Tokyo day; Fitbit's weight in the account's unit, told by
        // its BMI; a weighing without steps makes no day.
        QTest::newRow("Google Takeout with Fitbit")
            << "dirzip:takeout" << december << QString()
            << "new=2 skipped_missing=1 skipped_replaced=1"
            << QStringList{"20261126|40||", "20261127|350|624143|235000"}
            << "Google Takeout (Fitbit) の歩数 CSV";
        QTest::newRow("Garmin Connect daily summaries")
            << "dirzip:garmin" << december << QString() << "new=2 skipped_missing=1"
            << QStringList{"20261126|6012||", "20261127|7120||"}
            << "\"1234567_userBioMetrics.json\" (Garmin の体重など) "
               "は、形式の公開された説明がないため読みません";
        // Two apps count the same hours: the one ranked first; weight in grams, the day's last
        // reading.
        QTest::newRow("Android Health Connect")
            << "hczip:healthconnect.sql" << december << QString() << "new=2"
            << QStringList{"20261127|5100|623500|225000", "20261128|900||"} << "\"Fit\" 3100 歩";
        QTest::newRow("Android Health Connect's database on its own")
            << "hcdb:healthconnect.sql" << december << QString() << "new=2"
            << QStringList{"20261127|5100|623500|225000", "20261128|900||"}
            << "\"Pedometer\" の歩数 (合わせて 300 歩) は、データの優先順位に入っていない";
        QTest::newRow("Zepp Life minutes")
            << "zepp_activity_minute.csv" << december << QString() << "new=2"
            << QStringList{"20261127|170||", "20261128|10||"} << "ACTIVITY_MINUTE";
        QTest::newRow("Zepp Life body readings in UTC after a phone")
            << "zepp_body.csv" << december << kPhoneDays << "changed=2"
            << QStringList{"20261127|5000|620000|224000", "20261128|6000|618000|221000"}
            << "体組成";
        // An evening weighing without body fat keeps the morning's.
        QTest::newRow("OMRON connect after a phone")
            << "omron.csv" << december << kPhoneDays << "changed=1"
            << QStringList{"20261127|5000|619000|231000", "20261128|6000||"} << "OMRON connect";
        QTest::newRow("TANITA Health Planet, newest first, code page 932")
            << "tanita_cp932.csv" << december << kPhoneDays << "changed=2"
            << QStringList{"20261127|5000|621000|230000", "20261128|6000|616000|228000"}
            << "TANITA Health Planet";
        QTest::newRow("Apple Health zip, XML of another name")
            << "zip:書き出したデータ.xml" << QDateTime(QDate(2024, 5, 2), QTime(22, 0)) << QString()
            << "new=2" << QStringList{"20240501|5920|654000|215000", "20240502|1500|699893|"}
            << "Apple Watch";
    }
    void eachFormatFromTheCommandLine() {
        QFETCH(QString, source);
        QFETCH(QDateTime, now);
        QFETCH(QString, arranged);
        QFETCH(QString, counts);
        QFETCH(QStringList, days);
        TestFolder folder;
        QTemporaryDir files;
        arrange(folder.databasePath(), arranged);
        const QString file = sourceFile(source, files);
        const QByteArray bytes = fileBytes(file);
        const QStringList beside = QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden);
        const Run run = runCommandLine(folder.path(), now, {"--import", file});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Read as it stands: nothing written to it or beside it (no journal, no lock file).
        QCOMPARE(fileBytes(file), bytes);
        QCOMPARE(QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden), beside);
        QCOMPARE(countsOf(run.out), counts);
        QCOMPARE(stored(folder.databasePath()), days);
    }

    void eachFormatOnThePreview_data() { eachFormatFromTheCommandLine_data(); }
    void eachFormatOnThePreview() {
        QFETCH(QString, source);
        QFETCH(QDateTime, now);
        QFETCH(QString, arranged);
        QFETCH(QStringList, days);
        QFETCH(QString, noted);
        QTemporaryDir files;
        TestWindow w(now, arranged);
        w.start();
        auto* preview = w.openImportPreview(sourceFile(source, files));
        QVERIFY2(preview && preview->isVisible(), qPrintable(w.prompter.errors.join(u'\n')));
        const QString notes = preview->findChild<QLabel*>("lblImportNotes")->text();
        // The profile the computed values will use is shown before anything is written.
        QVERIFY2(notes.contains("計算に使うプロフィール: 身長"), qPrintable(notes));
        QVERIFY2(notes.contains(noted), qPrintable(notes));
        QTest::mouseClick(preview->findChild<QPushButton*>("btnImportApply"), Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(stored(w.db()), days);
    }

    // Two columns that could each be the steps: the user says which, on the command line or in
    // the preview; none is taken for them.
    void aColumnTwoCouldBeIsTheUsersToChoose() {
        QTemporaryDir files;
        const QString file = files.filePath(QStringLiteral("歩数.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("日付,歩数(目標),歩数(実績)\n2026/11/03,8000,6543\n");
        f.close();
        TestFolder folder;
        const QDateTime now(QDate(2026, 12, 1), QTime(8, 0));
        const Run refused = runCommandLine(folder.path(), now, {"--import", file});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(
                     "歩数の列を決められません (2 列目 \"歩数(目標)\"、3 列目 \"歩数(実績)\"") &&
                     refused.err.contains("--csv-columns date=1,steps=2"),
                 qPrintable(refused.err));
        QCOMPARE(stored(folder.databasePath()), QStringList());
        const Run chosen = runCommandLine(folder.path(), now,
                                          {"--import", file, "--csv-columns", "date=1,steps=3"});
        QVERIFY2(chosen.status == 0, qPrintable(chosen.err));
        QCOMPARE(stored(folder.databasePath()), QStringList{"20261103|6543||"});

        TestWindow w(now);
        w.start();
        auto* preview = w.openImportPreview(file);
        QVERIFY(preview);
        auto* steps = preview->findChild<QComboBox*>("cmbImportSteps");
        QVERIFY(steps);
        QCOMPARE(steps->currentData().toInt(), -1);  // none proposed
        auto* counts = preview->findChild<QLabel*>("lblImportCounts");
        QVERIFY2(counts->text().contains("歩数の列を決められません"), qPrintable(counts->text()));
        QVERIFY(!preview->findChild<QPushButton*>("btnImportApply")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(preview->isEnabled() && steps->isEnabled(), kPatientMs);
        QTest::keyClick(steps, Qt::Key_End);  // the last column, as a user picks it
        QCOMPARE(steps->currentData().toInt(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(counts->text().startsWith("新規 1 日"), kPatientMs);
    }

    // A sheet's memo column comes with its days: proposed by its name, or chosen by the user on
    // the command line or in the preview; a day of several rows keeps each of their memos.
    void aSheetsMemoComesWithItsDays() {
        QTemporaryDir files;
        const auto write = [&](const char* name, const QByteArray& bytes) {
            QFile f(files.filePath(QString::fromUtf8(name)));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
            return f.fileName();
        };
        const auto memos = [](const QString& db) {
            return sqlOn(
                db, R"(SELECT rcd_dateInt||'|'||diary FROM "qvzelta:qvrecord" ORDER BY rcd_date)");
        };
        const QDateTime now(QDate(2026, 12, 1), QTime(8, 0));
        const QString named = write("備考つき.csv",
                                    "日付,時刻,歩数,備考\n2026/11/03,08:00,3000, 朝 散歩\n"
                                    "2026/11/03,18:00,5000,夕方も\n2026/11/03,19:00,10,夕方も\n"
                                    "2026/11/04,08:00,9000,\n");
        TestFolder proposed;
        const Run read = runCommandLine(proposed.path(), now, {"--import", named});
        QVERIFY2(read.status == 0, qPrintable(read.err));
        QCOMPARE(memos(proposed.databasePath()),
                 QStringList({"20261103| 朝 散歩 / 夕方も", "20261104|"}));

        const QString unnamed = write("ひとこと.csv", "日付,歩数,ひとこと\n2026/11/03,8000,雨\n");
        TestFolder given;
        const Run chosen = runCommandLine(
            given.path(), now, {"--import", unnamed, "--csv-columns", "date=1,steps=2,memo=3"});
        QVERIFY2(chosen.status == 0, qPrintable(chosen.err));
        QCOMPARE(memos(given.databasePath()), QStringList{"20261103|雨"});

        TestWindow w(now);
        w.start();
        auto* preview = w.openImportPreview(unnamed);
        QVERIFY(preview);
        auto* memo = preview->findChild<QComboBox*>("cmbImportMemo");
        QVERIFY(memo);
        QCOMPARE(memo->currentData().toInt(), -1);  // no name says memo
        QVERIFY(!memo->accessibleName().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(preview->isEnabled() && memo->isEnabled(), kPatientMs);
        QTest::keyClick(memo, Qt::Key_End);  // the last column, as a user picks it
        QCOMPARE(memo->currentData().toInt(), 2);
        auto* apply = preview->findChild<QPushButton*>("btnImportApply");
        QTRY_VERIFY_WITH_TIMEOUT(apply->isEnabled(), kPatientMs);
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(memos(w.db()), QStringList{"20261103|雨"});
    }

    void theHeaderLineCanBeChosen() {
        const QString file = kFixtures + QStringLiteral("japanese_cp932.csv");
        TestFolder folder;
        const QDateTime now(QDate(2026, 12, 1), QTime(8, 0));
        // The title line taken as the header names no date: the known formats are listed.
        const Run title =
            runCommandLine(folder.path(), now, {"--import", file, "--header-line", "1"});
        QCOMPARE(title.status, 1);
        QVERIFY2(
            title.err.contains("日付の列が見つかりません") && title.err.contains("Gadgetbridge"),
            qPrintable(title.err));
        QCOMPARE(stored(folder.databasePath()), QStringList());
        QCOMPARE(runCommandLine(folder.path(), now,
                                {"--import", file, "--header-line", "2", "--dry-run"})
                     .out.section(u'\n', 0, 0),
                 QStringLiteral("new=3"));

        TestWindow w(now);
        w.start();
        auto* preview = w.openImportPreview(file);
        QVERIFY(preview);
        auto* headerLine = preview->findChild<QSpinBox*>("spnImportHeaderLine");
        QCOMPARE(headerLine->value(), 2);  // found below the title
        QVERIFY(preview->findChild<QLabel*>("lblImportNotes")->text().contains("見出し: 2 行目"));
        auto* counts = preview->findChild<QLabel*>("lblImportCounts");
        headerLine->setValue(1);
        QVERIFY2(counts->text().contains("読める形式"), qPrintable(counts->text()));
        QVERIFY(!preview->findChild<QPushButton*>("btnImportApply")->isEnabled());
        headerLine->setValue(2);
        QCOMPARE(counts->text(), QStringLiteral("新規 3 日"));
    }

    void filesOfNoKnownFormatAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        QTest::newRow("a letter") << QByteArray("Dear Sir,\nthank you.\n") << "読める形式";
        QTest::newRow("a zip without a health export")
            << QByteArray("none") << "ヘルスケアの書き出し (export.xml) がありません";
        QTest::newRow("a zip with two health exports")
            << QByteArray("two") << "ヘルスケアの書き出しが複数あります";
        QTest::newRow("a JSON file of another kind")
            << QByteArray("{\"songs\": []}") << "最上位がオブジェクト (songs)";
        QTest::newRow("a zip of photos") << QByteArray("photos") << "中身: a.jpg";
        QTest::newRow("this program's own database")
            << QByteArray("own") << "Gadgetbridge のデータベースではありません";
    }
    void filesOfNoKnownFormatAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        TestFolder folder;
        QTemporaryDir files;
        QString path = files.filePath(QStringLiteral("file"));
        if (bytes == "own") {
            path = folder.databasePath();
        } else if (bytes == "photos") {
            testzip::write(path, {{QStringLiteral("a.jpg"), "\xFF\xD8"}});
        } else if (bytes == "none" || bytes == "two") {
            // Neither entry is called export.xml: the search looks into each.
            const QByteArray content = bytes == "two"
                                           ? fileBytes(kFixtures + QStringLiteral("export.xml"))
                                           : QByteArray("<?xml version=\"1.0\"?><notes/>");
            testzip::write(
                path, {{QStringLiteral("a.xml"), content}, {QStringLiteral("b.xml"), content}});
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QByteArray before = fileBytes(folder.databasePath());
        const Run run = runCommandLine(folder.path(), QDateTime(QDate(2026, 12, 1), QTime(8, 0)),
                                       {"--import", path});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QCOMPARE(fileBytes(folder.databasePath()), before);
    }

    // The formats are named from one list wherever they are listed: the message for a file of
    // none of them, the command line's help, the open dialog's filter, the guide page and the
    // README's list.
    void everyFormatIsNamedWhereFormatsAreListed() {
        TestFolder folder;
        const Run help =
            runCommandLine(folder.path(), QDateTime(QDate(2026, 12, 1), QTime(8, 0)), {"--help"});
        TestWindow w(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
        w.start();
        w.showPage("tabUserGuide");
        QString guide;
        for (const QLabel* label : w.find<QWidget>("guideContents")->findChildren<QLabel*>())
            guide += label->text();
        QFile readme(QStringLiteral(ZELTAMORA_TESTS_DIR "/../README.ja.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString listed = QString::fromUtf8(readme.readAll());
        for (const auto& format : imports::formats()) {
            const QString name = format->name();
            QVERIFY2(guide.contains(name), qPrintable(name));
            QVERIFY2(listed.contains(QStringLiteral("\n- %1: ").arg(name)), qPrintable(name));
            QVERIFY2(imports::knownFormats().contains(name), qPrintable(name));
            QVERIFY2(help.out.contains(name), qPrintable(name));
            for (const QString& p : format->patterns().split(u' '))
                QVERIFY2(imports::openDialogFilter().contains(p), qPrintable(p));
        }
        QVERIFY(imports::openDialogFilter().endsWith(";;すべてのファイル (*)"));
    }

    // Each file is the format of what it is (its entries, its exact header, its records, its
    // name where only that tells), never of a header word alone.
    void eachFileIsTheFormatOfWhatItIs_data() {
        QTest::addColumn<QString>("source");  // a fixture, or "text:NAME:CONTENT"
        QTest::addColumn<QString>("format");
        const QString apple = QStringLiteral("Apple Health (ヘルスケア)");
        const QString spreadsheet = QStringLiteral("表計算・体重計・歩数計の CSV");
        QTest::newRow("Apple Health's XML") << "export.xml" << apple;
        QTest::newRow("Apple Health's zip, XML of another name")
            << "zip:書き出したデータ.xml" << apple;
        QTest::newRow("Samsung's day summary") << "samsung_pedometer_day_summary.csv"
                                               << "Samsung Health";
        QTest::newRow("Samsung's weighings") << "samsung_weight.csv"
                                             << "Samsung Health";
        QTest::newRow("Google Fit") << "google_fit_daily_metrics.csv"
                                    << "Google Fit";
        QTest::newRow("openScale") << "openscale.csv"
                                   << "openScale";
        QTest::newRow("a dashboard") << "dashboard_activities.csv"
                                     << "ダッシュボードの書き出し (Fitbit 形式)";
        QTest::newRow("Withings' zip") << "dirzip:withings"
                                       << "Withings (Health Mate)";
        QTest::newRow("Withings' weight.csv") << "withings/weight.csv"
                                              << "Withings (Health Mate)";
        QTest::newRow("Withings' steps, told by the name") << "withings/aggregates_steps.csv"
                                                           << "Withings (Health Mate)";
        QTest::newRow("date,value under another name")
            << "text:counts.csv:date,value\n2026-11-27,25\n"
            << spreadsheet;
        QTest::newRow("Takeout's Fitbit zip") << "dirzip:takeout"
                                              << "Google Takeout の Fitbit";
        QTest::newRow("Fitbit's weight log")
            << "takeout/Takeout/Fitbit/Global Export Data/weight-2026-11-27.json"
            << "Google Takeout の Fitbit";
        QTest::newRow("Garmin's zip") << "dirzip:garmin"
                                      << "Garmin Connect";
        QTest::newRow("Health Connect's zip") << "hczip:healthconnect.sql"
                                              << "Android Health Connect";
        QTest::newRow("Health Connect's database") << "hcdb:healthconnect.sql"
                                                   << "Android Health Connect";
        QTest::newRow("Gadgetbridge's database") << "db:gadgetbridge.sql"
                                                 << "Gadgetbridge";
        QTest::newRow("Zepp's body readings") << "zepp_body.csv"
                                              << "Zepp Life / Mi Fitness";
        QTest::newRow("Zepp's minutes") << "zepp_activity_minute.csv"
                                        << "Zepp Life / Mi Fitness";
        QTest::newRow("Zepp's days")
            << "text:ACTIVITY_1.csv:date,steps,distance,runDistance,calories\n"
               "2026-11-27,8012,5400,0,210\n"
            << "Zepp Life / Mi Fitness";
        QTest::newRow("date, steps and distance alone")
            << "text:walk.csv:date,steps,distance\n2026-11-27,8012,5400\n"
            << spreadsheet;
        QTest::newRow("OMRON") << "omron.csv"
                               << "OMRON connect";
        QTest::newRow("TANITA") << "tanita_cp932.csv"
                                << "TANITA Health Planet";
        QTest::newRow("a Japanese sheet") << "japanese_cp932.csv" << spreadsheet;
        QTest::newRow("semicolons") << "semicolon.csv" << spreadsheet;
    }
    void eachFileIsTheFormatOfWhatItIs() {
        QFETCH(QString, source);
        QFETCH(QString, format);
        QTemporaryDir dir;
        QString path;
        if (source.startsWith(u"text:")) {
            path = dir.filePath(source.section(u':', 1, 1));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(source.section(u':', 2).toUtf8());
        } else {
            path = sourceFile(source, dir);
        }
        const imports::Format* found = imports::formatFor(imports::Probe(path));
        QVERIFY(found);
        QCOMPARE(found->name(), format);
    }

    // Fitbit writes every measure a minute as the same records: only the file's name says which,
    // so a distance in centimetres or minutes of activity never become steps.
    void fitbitMinutesAreTheMeasureTheirNameSays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outcome");  // the counts, or a part of the refusal
        QTest::newRow("steps") << "steps-2026-11-27.json"
                               << "new=1";
        QTest::newRow("steps, named in capitals") << "Steps-2026-11-27.JSON"
                                                  << "new=1";
        QTest::newRow("distance") << "distance-2026-11-27.json"
                                  << "Fitbit の「distance」の記録";
        QTest::newRow("active minutes") << "very_active_minutes-2026-11-27.json"
                                        << "「very_active_minutes」の記録";
        QTest::newRow("a name that says nothing") << "export.json"
                                                  << "ファイル名でしか分からず";
    }
    void fitbitMinutesAreTheMeasureTheirNameSays() {
        QFETCH(QString, name);
        QFETCH(QString, outcome);
        TestFolder folder;
        QTemporaryDir files;
        const QString path = files.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"([{"dateTime": "11/27/26 07:00:00", "value": "436"},)"
                R"( {"dateTime": "11/27/26 07:01:00", "value": "2614"}])");
        f.close();
        const QByteArray before = fileBytes(folder.databasePath());
        const Run run = runCommandLine(folder.path(), QDateTime(QDate(2026, 12, 1), QTime(8, 0)),
                                       {"--import", path});
        if (outcome.startsWith(u"new=")) {
            QVERIFY2(run.status == 0, qPrintable(run.err));
            QCOMPARE(countsOf(run.out), outcome);
            QCOMPARE(stored(folder.databasePath()), QStringList{"20261127|3050||"});
            return;
        }
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(outcome), qPrintable(run.err));
        QCOMPARE(fileBytes(folder.databasePath()), before);
    }

    // Fitbit's minutes carry no offset: UTC, as its archive writes them, unless the user says
    // they are on the computer's clock (Tokyo here: 15:30 UTC is 00:30 of the next day).
    void fitbitMinutesAreOnTheClockChosen_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("days");  // or a part of the refusal
        QTest::newRow("UTC by default")
            << QStringList() << QStringList{"20261127|1200||", "20261128|400||"};
        QTest::newRow("--clock utc")
            << QStringList{"--clock", "utc"} << QStringList{"20261127|1200||", "20261128|400||"};
        QTest::newRow("--clock local")
            << QStringList{"--clock", "local"} << QStringList{"20261126|500||", "20261127|1100||"};
        QTest::newRow("another clock")
            << QStringList{"--clock", "JST"} << QStringList{"時刻の基準 \"JST\" は使えません"};
    }
    void fitbitMinutesAreOnTheClockChosen() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, days);
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("steps-2026-11-26.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"([{"dateTime": "11/26/26 15:30:00", "value": "500"},)"
                R"( {"dateTime": "11/27/26 08:00:00", "value": "700"},)"
                R"( {"dateTime": "11/27/26 15:30:00", "value": "300"},)"
                R"( {"dateTime": "11/27/26 16:00:00", "value": "100"}])");
        f.close();
        TestFolder folder;
        const QDateTime now(QDate(2026, 12, 1), QTime(8, 0));
        const Run run = runCommandLine(folder.path(), now, QStringList{"--import", path} + options);
        if (days.size() == 1) {
            QCOMPARE(run.status, 1);
            QVERIFY2(run.err.contains(days[0]), qPrintable(run.err));
            QCOMPARE(stored(folder.databasePath()), QStringList());
            return;
        }
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(stored(folder.databasePath()), days);
        if (!options.isEmpty()) return;

        // In the preview: the clock taken is shown, and the other one can be chosen.
        TestWindow w(now);
        w.start();
        auto* preview = w.openImportPreview(path);
        QVERIFY(preview);
        auto* clock = preview->findChild<QComboBox*>("cmbImportClock");
        auto* grid = preview->findChild<QTableWidget*>("dbgImportPreview");
        QVERIFY(clock && grid);
        QTRY_VERIFY_WITH_TIMEOUT(clock->isVisible() && clock->isEnabled() && grid->rowCount() == 2,
                                 kPatientMs);
        QCOMPARE(clock->currentText(), QStringLiteral("UTC (協定世界時)"));
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("2026/11/27"));
        QTest::keyClick(clock, Qt::Key_End);  // この PC の時刻, as a user picks it
        QTRY_COMPARE_WITH_TIMEOUT(grid->item(0, 0)->text(), QStringLiteral("2026/11/26"),
                                  kPatientMs);
        QVERIFY(grid->item(1, 2)->text().startsWith(QStringLiteral("歩数 1100、")));
    }
};

QTEST_MAIN(TestImportFormats)
#include "test_importformats.moc"
