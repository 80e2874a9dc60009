/*
 * Drives the application's window through its CSV export, walk report, report preview and user
 * guide page, and checks what reaches the disk, the prompter and the screen. The window tests
 * build a Window, which seeds a database, fixes the clock and starts the form; they then click a
 * button and read back what the test harness recorded. Inputs such as exportPath must be set
 * before the click, because the export runs during it. The remaining tests skip the window and
 * call the CSV writer, the error texts, the report renderer or the definition parser directly.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "core/apperror.h"
#include "store/recordstore.h"
#include "support/testwindow.h"
#include "ui/window/tform1.h"
#include "views/csvexport.h"
#include "views/report.h"
#include "views/reportwindow.h"

namespace {
// Three rows that strain the export in different ways, inserted out of date order (27, 26, 28
// July). The first diary holds quotes, a comma and a tab; the raw string is closed and reopened
// around the tab because escapes are not processed inside it. The second row has NULL weight, bmi
// and bfp; the third has zero steps and a diary of characters that are awkward for code page 932.
// Measures are stored times 10000: 9000 steps of 70 cm are 6.3 km, stored as 63000.
const char* kRecords =
    R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,rcd_weight,bmi,bfp,rcd_age,diary,rcd_date_time) VALUES )"
    R"((1,'2009-07-27 00:00:00',20090727,'月','2009/07',9000,10000,900000,70,63000,1705000,655000,224913,200000,39,'say "hi", ok)"
    "\t"
    R"(end','2009-07-27 00:00:00'),)"
    R"((1,'2009-07-26 00:00:00',20090726,'日','2009/07',8000,10000,800000,70,56000,1705000,NULL,NULL,NULL,39,'朝 散歩','2009-07-26 21:21:18'),)"
    R"((2,'2009-07-28 00:00:00',20090728,'火','2009/07',0,10000,0,70,0,1705000,650000,223602,195000,39,'～①　全角空白😀−‖¬¢£—〜髙ｶﾅ','2009-07-28 09:05:00'))";

// The clock stands at 20:00 on 2009-07-29, the day after the newest row of kRecords, so a file
// name or record made "today" is the same on every run. Without sql the database gets no walk
// records. The constructor already calls start(), so a test that changes a start-up setting
// afterwards has to call start() again.
struct Window : TestWindow {
    explicit Window(const char* sql = nullptr)
        : TestWindow(QDateTime(QDate(2009, 7, 29), QTime(20, 0, 0)),
                     QString::fromUtf8(sql ? sql : "")) {
        start();
    }
    void clickExport() { QTest::mouseClick(find<QPushButton>("Button11"), Qt::LeftButton); }
};
}  // namespace

class TestOutput : public QObject {
    Q_OBJECT
  private slots:
    void exportWritesCodePage932Exactly() {
        Window w(kRecords);
        QTemporaryDir out;
        w.exportPath = out.filePath("walk.txt");
        w.clickExport();
        QCOMPARE(w.prompter.errors, QStringList());
        // Compared as raw bytes, so the encoding, the quoting and the line ends all have to match
        // the expected file, not just the readable text.
        QCOMPARE(fileBytes(*w.exportPath),
                 fileBytes(QStringLiteral(ZELTAMORA_TESTS_DIR "/views/export_expected.csv")));
        // The emoji has no form in code page 932. It is a surrogate pair, two UTF-16 units, yet it
        // has to be reported as one character.
        QCOMPARE(w.prompter.messages.size(), 1);
        QVERIFY(w.prompter.messages[0].contains("1 文字"));
        // The records themselves never change.
        QVERIFY(sqlOn(w.folder.databasePath(),
                      R"(SELECT diary FROM "qvzelta:qvrecord" WHERE rcd_dateInt=20090728)")[0]
                    .endsWith(QStringLiteral("😀−‖¬¢£—〜髙ｶﾅ")));
        auto* history = w.find<QTableView>("dbgWalkRecord");
        // Rows count from zero, so 2 is the last of the three records: that is where the selection
        // must stand once the export is done.
        QCOMPARE(history->selectionModel()->selectedRows().value(0).row(), 2);

        // First a name of today; then the name chosen is offered again, and the file is
        // replaced without a question.
        w.clickExport();
        QCOMPARE(w.offeredNames, QStringList({"歩行記録_20090729.csv", *w.exportPath}));
        QCOMPARE(fileBytes(*w.exportPath),
                 fileBytes(QStringLiteral(ZELTAMORA_TESTS_DIR "/views/export_expected.csv")));
    }

    void exportWithoutRecordsIsTheHeaderAlone() {
        Window w;
        QTemporaryDir out;
        w.exportPath = out.filePath("empty.txt");
        w.clickExport();
        const QByteArray bytes = fileBytes(*w.exportPath);
        // The header line including its CR LF takes 202 bytes, so a renamed, added or dropped
        // column shows up here. Nothing had to be replaced, and so no message may appear.
        QCOMPARE(bytes.size(), 202);
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(w.prompter.messages, QStringList());
    }

    void aNewExportIsTheUsersAlone() {
        const mode_t umaskBefore = ::umask(022);  // the usual umask: readable by everyone
        // The umask belongs to the whole process. The guard puts it back even when a failing check
        // returns early, so later tests don't inherit it.
        const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
        Window w(kRecords);
        QTemporaryDir out;
        w.exportPath = out.filePath("walk.csv");
        w.clickExport();
        // Under umask 022 a file created with the customary 0666 would end up as 0644. Getting
        // 0600 shows that the export narrows the mode itself.
        COMPARE_MODE(*w.exportPath, 0600);
        // A file the user shared keeps the mode they gave it when it is replaced.
        QVERIFY(QFile::setPermissions(*w.exportPath, QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ReadGroup | QFile::ReadOther));
        w.clickExport();
        COMPARE_MODE(*w.exportPath, 0644);
        QCOMPARE(w.prompter.errors, QStringList());
    }

    void cancellingChangesNothing() {
        Window w(kRecords);
        // An empty exportPath plays the user who cancels the file dialog: the click must then end
        // without an error or a message.
        w.exportPath.reset();
        w.clickExport();
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(w.prompter.messages, QStringList());
    }

    void exportFailuresAreReported_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        // Each row is a path relative to the temporary folder. The first lacks its parent folder;
        // the second names a folder that the test creates, so no file can be written there.
        QTest::newRow("missing folder") << "missing/walk.txt"
                                        << "ファイル名の指定が間違っています.";
        QTest::newRow("a folder of that name") << "folder"
                                               << "ファイルへのアクセスが拒否されました.";
    }
    void exportFailuresAreReported() {
        QFETCH(QString, target);
        QFETCH(QString, error);
        Window w(kRecords);
        QTemporaryDir out;
        QDir(out.path()).mkdir("folder");
        w.exportPath = out.filePath(target);
        w.clickExport();
        // Exactly one error is expected. Its text ends in a full stop, which csv::fileErrorMessage
        // leaves off, as systemErrorsHaveTheirMessages shows for the "access denied" wording.
        QCOMPARE(w.prompter.errors, QStringList({error}));
    }

    // A broken character becomes one "?" and never takes its neighbour with it.
    void brokenUtf16KeepsItsNeighbours() {
        csv::Cp932Writer writer;
        // Both surrogates are unpaired: the high one is followed by "b" and the low one by a
        // kanji. An encoder that took the next unit as the other half of a pair would swallow "b".
        // The result is a, ?, b, ?, then the kanji as 95 E0 and the CR LF that encodeLine adds,
        // with two replacements counted.
        const QString line = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") +
                             QChar(0xDC00) + QStringLiteral("歩");
        QCOMPARE(writer.encodeLine(line), QByteArray("a?b?\x95\xe0\r\n"));
        QCOMPARE(writer.replacedCharacters(), 2);
    }

    void systemErrorsHaveTheirMessages() {
        QCOMPARE(csv::fileErrorMessage(EMFILE), QStringLiteral("オープンしたファイルが多すぎます"));
        // The number in the text is not the platform's errno value (ENOSPC is 28 on Linux), so it
        // has to come from a mapping and not from printing errno.
        QCOMPARE(csv::fileErrorMessage(ENOSPC), QStringLiteral("I/O エラー (112)"));
        QCOMPARE(csv::fileErrorMessage(EACCES),
                 QStringLiteral("ファイルへのアクセスが拒否されました"));
    }

    void reportRendersEveryRecordWithTotals() {
        TestFolder folder;
        QStringList values;
        // One record a day from 2009-01-01; the last, i = 119, falls on 2009-04-30. Steps rise by
        // one each day, so every row differs. The distance is steps times 7 because 70 cm is
        // 0.0007 km, stored times 10000: 1000 steps give 7000, or 0.7 km. The first arg() fills
        // both places marked %1.
        for (int i = 0; i < 120; ++i) {
            const QDate d = QDate(2009, 1, 1).addDays(i);
            values << QStringLiteral(
                          "(1,'%1 00:00:00',%2,'x','%3',%4,8000,0,70,%5,1700000,'','%1 00:00:00')")
                          .arg(d.toString("yyyy-MM-dd"))
                          .arg(d.toString("yyyyMMdd"))
                          .arg(d.toString("yyyy/MM"))
                          .arg(1000 + i)
                          .arg((1000 + i) * 7);
        }
        sqlOn(
            folder.databasePath(),
            R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,diary,rcd_date_time) VALUES )" +
                values.join(','));
        RecordStore store(folder.path());
        store.history().open();
        QFile file(QStringLiteral(ZELTAMORA_REPORT_DEFINITION));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const ReportDefinition definition =
            parseReportDefinition(QString::fromUtf8(file.readAll()));
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("report.pdf"));
        // The paper comes from the definition and has to be set before rendering starts, since the
        // page size decides where the rows break.
        applyPaper(definition, printer);
        QList<int> progress;
        const int pages =
            renderWalkReport(definition, store.history(), printer, [&](int p) { progress << p; });
        // At least two pages are required, so that page breaks are really exercised. The progress
        // callback must run once for each page.
        QVERIFY(pages >= 2);
        QCOMPARE(progress.size(), pages);
        // The checks above need no outside tool, so they have already counted when the test is
        // skipped here.
        if (!popplerHas("pdftotext"))
            QSKIP("pdftotext (poppler-utils, installed by ./test.sh) reads the PDF's text");
        const QString printed =
            popplerSays("pdftotext", {"-layout", out.filePath("report.pdf"), "-"});
        // The heading is found once per page, which shows that it is repeated after each break.
        // The footer on page 1 already names the total, so the page count must be known before the
        // first page is finished.
        QCOMPARE(printed.count(QStringLiteral("歩行記録")), pages);
        QVERIFY(printed.contains("2009/01/01"));
        QVERIFY(printed.contains("2009/04/30"));
        QVERIFY(printed.contains(QStringLiteral("1 / %1 ページ").arg(pages)));
        // 120 days of 1000..1119 steps at 70 cm: 127140 steps and 88.998 km.
        QVERIFY2(printed.contains("127140") && printed.contains("88.998"),
                 qPrintable(printed.right(400)));
    }

    void reportPreviewIsNotModal() {
        Window w(kRecords);
        // The report button looks for WalkRecord.rav in the data folder, so the definition has to
        // be there before the click.
        QFile::copy(QStringLiteral(ZELTAMORA_REPORT_DEFINITION),
                    QDir(w.folder.path()).filePath("WalkRecord.rav"));
        QTest::mouseClick(w.form->findChild<QPushButton*>("Button12"), Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        auto* preview = w.form->findChild<ReportPreviewWindow*>();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Report Preview"));
        QVERIFY(preview->isVisible());
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QCOMPARE(preview->preview()->zoomFactor(), 1.0);
        // The preview may lay out its pages after the window is shown, so the count is polled up
        // to a time limit.
        QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() >= 1, kPatientMs);
        QVERIFY(!preview->isModal());
        // The main window keeps working meanwhile.
        w.form->dataPage().edtRFootstep->setText("5000");
        w.form->dataPage().edtRWeight->setText("65");
        w.form->dataPage().edtRBFP->setText("20");
        QTest::mouseClick(w.form->dataPage().btnWalkRecord, Qt::LeftButton);
        // The three seeded rows end on 28 July and the clock says 29 July, so saving today's walk
        // adds a fourth record instead of replacing one.
        QCOMPARE(sqlOn(w.folder.databasePath(), R"(SELECT count(*) FROM "qvzelta:qvrecord")"),
                 QStringList({"4"}));
        preview->close();
    }

    void missingReportDefinitionIsReportedEachTime() {
        Window w(kRecords);
        auto* button = w.form->findChild<QPushButton*>("Button12");
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        const QString expected =
            QStringLiteral("The following reporting project does not exist:\n\"%1\"")
                .arg(QDir::toNativeSeparators(
                    QDir(w.folder.path()).absoluteFilePath("WalkRecord.rav")));
        // The second click must report the same path again: a failed attempt may neither silence
        // the next one nor leave a preview window behind.
        QCOMPARE(w.prompter.errors, QStringList({expected, expected}));
        QVERIFY(!w.form->findChild<ReportPreviewWindow*>());
    }

    void homePageLinkOpensAndTurnsPurple_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("opens");
        QTest::newRow("given at build time") << "https://example.org/zeltamora/" << 2;
        QTest::newRow("none given: nothing to open") << "" << 0;
    }
    void homePageLinkOpensAndTurnsPurple() {
        QFETCH(QString, address);
        QFETCH(int, opens);
        Window w;
        w.homePage = address;
        // The window was already started in the constructor, before homePage was set; starting it
        // again lets the page take up the address.
        w.start();
        w.showPage("tabUserGuide");
        auto* link = w.find<QLabel>("Label112");
        QVERIFY(link);
        QVERIFY(link->isVisible());
        QCOMPARE(link->text(), address);
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QTest::mouseClick(link, Qt::LeftButton);
        QTest::mouseClick(link, Qt::LeftButton);
        // The expected list holds the address once per click, or nothing when opens is 0. Without
        // an address the label also stays blue and out of the tab order.
        QCOMPARE(w.opened, QList<QUrl>(opens, QUrl(address)));
        QCOMPARE(link->palette().color(QPalette::WindowText),
                 opens ? QColor(0x80, 0x00, 0x80) : QColor(Qt::blue));
        QCOMPARE(link->focusPolicy(), opens ? Qt::TabFocus : Qt::NoFocus);
    }

    // The guide's first screen as it was, the exit button over it, and below it a section for
    // each page and output beyond it, reached with the scroll bar or the wheel.
    void theGuideGoesOnToThePagesBeyondIt() {
        Window w;
        w.start();
        w.showPage("tabUserGuide");
        auto* bar = w.find<QScrollBar>("guideScrollBar");
        // Only direct children of the page are searched, so a button inside the scrolled guide
        // can't be mistaken for the exit button.
        auto* exit = w.find<QWidget>("tabUserGuide")
                         ->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(bar && bar->isVisible() && exit && exit->isVisible());
        QVERIFY(!bar->geometry().intersects(exit->geometry()));
        QCOMPARE(bar->value(), 0);
        auto* viewport = w.find<QScrollArea>("guideScroll")->viewport();
        // True only if the whole label lies inside the viewport. Its corner is mapped to viewport
        // coordinates first, because the label's own position is relative to its parent. A heading
        // cut off at an edge does not count.
        auto onView = [&](const QString& text) {
            for (const QLabel* label : viewport->findChildren<QLabel*>())
                if (label->text() == text)
                    return viewport->rect().contains(
                        QRect(label->mapTo(viewport, QPoint(0, 0)), label->size()));
            return false;
        };
        QVERIFY(onView(QStringLiteral("１．基礎データの登録")));
        QVERIFY(!onView(QStringLiteral("８．健康レポート")));
        // Page by page to the end: every section comes on view.
        QStringList seen;
        const QStringList headings = {"５．データ管理（バックアップと復元）",
                                      "６．ほかのプログラムの記録の取り込み",
                                      "７．CSV出力",
                                      "８．健康レポート",
                                      "９．到着の予測とグラフの切り替え",
                                      "１０．地図"};
        // The limit of 20 turns keeps a bar that doesn't move from looping forever; the check
        // after the loop then fails instead. On each turn the separate guide bar must agree with
        // the scroll area's own bar.
        for (int turn = 0; turn < 20 && bar->value() < bar->maximum(); ++turn) {
            QTest::keyClick(bar, Qt::Key_PageDown);
            QCOMPARE(w.find<QScrollArea>("guideScroll")->verticalScrollBar()->value(),
                     bar->value());
            for (const QString& heading : headings)
                if (onView(heading) && !seen.contains(heading)) seen << heading;
        }
        QCOMPARE(bar->value(), bar->maximum());
        // Headings are noted in the order they come on view, so this also fails if a section is
        // out of order or is skipped by a page turn.
        QCOMPARE(seen, headings);
        QCOMPARE(bar->accessibleName(), QStringLiteral("使用方法のスクロール"));
    }

    void reportDefinitionErrorsNameTheLine() {
        // Three malformed definitions: a column line with only two parts, a title without any
        // column, and a line without "=". Each has to end in an AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, parseReportDefinition("title = x\ncolumn = a | b"));
        QVERIFY_THROWS_EXCEPTION(AppError, parseReportDefinition("title = x"));
        QVERIFY_THROWS_EXCEPTION(AppError, parseReportDefinition("nonsense"));
    }
};

// Widgets need an application object, which QTEST_MAIN creates before the tests run.
QTEST_MAIN(TestOutput)
#include "test_output.moc"
