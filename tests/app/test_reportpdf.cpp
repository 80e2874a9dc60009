// zeltamora --report-pdf FROM TO FILE: a period's health report written as a PDF without a
// window, read back with pdftotext; a refusal writes nothing. November 2026 holds four days of
// known figures, with a day stored on each side of it.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "app/commandline.h"
#include "store/recordstore.h"
#include "support/childprocess.h"
#include "support/fixtures.h"
#include "support/platformfaults.h"

namespace {
// The moment handed to the fake clock. It lies after every stored day, and the report's creation
// date is checked against it.
const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 0));
// Wider than the memo column: it wraps over lines, each break between two characters.
const QString kLongMemo = QStringLiteral("公園を1周 (2.5km)、坂道も歩いた。").repeated(9);

// Fills the database with four November days between two outsiders. The outsiders hold 99999
// steps, a figure that would stand out if 31 October or 1 December slipped into the period. The
// store is a local object and is gone before the tests read the file's bytes.
void storeNovember(const QString& folder) {
    RecordStore store(folder);
    store.insertWalkRecord(walkDay({2026, 10, 31}, 99999, "60"));
    store.insertWalkRecord(
        walkDay({2026, 11, 1}, 8000, "72.5", "25.0865", "22.5", QStringLiteral("朝の散歩")));
    // Steps and a memo without any measurement. This day counts for the step figures, while the
    // weight and body fat figures must do without it.
    store.insertWalkRecord(walkDay({2026, 11, 2}, 3001, nullptr, nullptr, nullptr, kLongMemo));
    store.insertWalkRecord(walkDay({2026, 11, 5}, 12500, "71.8", "24.8443", "22.1"));
    // Has the same 3001 steps as 2 November, which makes a tie for the lowest day. The report is
    // expected to name the earlier date.
    store.insertWalkRecord(walkDay({2026, 11, 30}, 3001, "72.9", "25.2249", "21.9"));
    store.insertWalkRecord(walkDay({2026, 12, 1}, 99999, "80", "27", "30"));
}

// The status starts at -1, which none of the tests expects, so a run that set nothing cannot pass
// for a success or a refusal.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Calls the command line code inside the test process, with the clock fixed and both streams
// caught in strings. The program name goes first, as in a real argument list.
Run reportPdf(const QString& folder, const QStringList& arguments) {
    FakeClock clock(kNow);
    Run run;
    QTextStream out(&run.out), err(&run.err);
    run.status = commandline::run(QStringList{"zeltamora", "--report-pdf"} + arguments, folder,
                                  clock, out, err);
    // The streams write into strings that belong to run, so whatever they still hold must reach
    // those strings before run is returned.
    out.flush();
    err.flush();
    return run;
}

// Hidden names are included so that a temporary file left behind under a dotted name shows up.
// QDir sorts by name by default, which lets two listings be compared directly. Subfolders are
// named but not entered.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
}  // namespace

class TestReportPdf : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        if (!popplerHas(QStringLiteral("pdftotext")))
            QSKIP("pdftotext (poppler-utils, installed by ./test.sh) reads the PDF's text");
    }

    void theReportOfAPeriod() {
        TestFolder folder;
        storeNovember(folder.path());
        const QByteArray records = fileBytes(folder.databasePath());
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("健康レポート.pdf"));
        const Run run = reportPdf(folder.path(), {"2026-11-01", "2026-11-30", pdf});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("健康レポートを書き出しました: %1\n")
                              .arg(QDir::toNativeSeparators(pdf)));
        COMPARE_MODE(pdf, 0600);
        QCOMPARE(fileBytes(folder.databasePath()), records);  // read from a copy

        // Compared without blanks: the text's spacing is poppler's guess.
        const QString text = pdfText(pdf);
        const QString compact = withoutBlanks(text);
        for (const char* expected : {"期間 2026/11/01 – 2026/11/30（30日間）",
                                     "作成日 2026/12/16",
                                     "身長 170 cm",
                                     "4 日 / 30 日",
                                     "26,502 歩",
                                     "6,626 歩",
                                     "12,500 歩（2026/11/05）",
                                     "3,001 歩（2026/11/02）",
                                     "18.5514 km",
                                     "2 日 / 4 日",
                                     "+0.4 kg",
                                     "71.8 kg（2026/11/05）",
                                     "-0.6 ポイント",
                                     "小数点以下を四捨五入",
                                     "日別歩数",
                                     "目標歩数（8000歩）",
                                     "日別体重",
                                     "日別体脂肪率",
                                     "2026/11/30（月）",
                                     "朝の散歩"})
            QVERIFY2(compact.contains(withoutBlanks(QString::fromUtf8(expected))),
                     qPrintable(QStringLiteral("%1 not in:\n%2").arg(expected, text)));
        QVERIFY(!text.contains(QStringLiteral("99,999")));  // days outside the period
        // Wrapped, not cut: every character of the memo, in order.
        QVERIFY2(compact.contains(withoutBlanks(kLongMemo)), qPrintable(text));
        // Charts in lines and text, not pictures.
        const QString images = popplerSays(QStringLiteral("pdfimages"), {"-list", pdf});
        QCOMPARE(images.split(u'\n', Qt::SkipEmptyParts).size(), 2);  // the heading lines only
    }

    // Up to a quarter the charts show the days; a longer period, each week's mean, and says so.
    void aLongPeriodIsChartedByWeeks_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("legend");
        QTest::newRow("92 days") << "2026-08-31"
                                 << "日別歩数"
                                 << "歩数（記録のない日は空白）";
        QTest::newRow("93 days") << "2026-08-30"
                                 << "週ごとの平均歩数"
                                 << "記録した日の平均（記録のない週は空白）";
    }
    void aLongPeriodIsChartedByWeeks() {
        QFETCH(QString, from);
        QFETCH(QString, title);
        QFETCH(QString, legend);
        TestFolder folder;
        storeNovember(folder.path());
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("r.pdf"));
        QCOMPARE(reportPdf(folder.path(), {from, "2026-11-30", pdf}).status, 0);
        const QString compact = withoutBlanks(pdfText(pdf));
        QVERIFY2(compact.contains(title) && compact.contains(withoutBlanks(legend)),
                 qPrintable(compact));
        QVERIFY(!compact.contains(title.startsWith(u'日') ? QStringLiteral("週ごとの")
                                                          : QStringLiteral("日別歩数")));
    }

    // Every character of a Japanese name or memo is printed in a font that has it (𠮷), and an
    // emoji in one whose outlines print.
    void aNamesRareCharactersArePrinted() {
        SKIP_ON_WINDOWS(
            "Windows' Japanese fonts have them; the test machine's Noto CJK is Linux's");
        TestFolder folder;
        {
            RecordStore store(folder.path());
            store.insertWalkRecord(walkDay({2026, 11, 3}, 8000, "72.5", "25.0865", "22.5",
                                           QStringLiteral("𠮷野家まで😀")));
        }
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("r.pdf"));
        QCOMPARE(reportPdf(folder.path(), {"2026-11-01", "2026-11-30", pdf}).status, 0);
        // Qt's PDF names no text for a character beyond 16 bits, so the fonts tell where they
        // went: 𠮷 to Noto CJK, the emoji to Symbola's outlines, not to colour pictures.
        QVERIFY(withoutBlanks(pdfText(pdf)).contains(QStringLiteral("野家まで")));
        const QString fonts = popplerSays(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("NotoSansCJK")), qPrintable(fonts));
        QVERIFY2(fonts.contains(QStringLiteral("Symbola")), qPrintable(fonts));
        QVERIFY2(!fonts.contains(QStringLiteral("ColorEmoji")), qPrintable(fonts));
    }

    void aPeriodWithoutRecordsSaysSo() {
        TestFolder folder;
        storeNovember(folder.path());
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("february.pdf"));
        const Run run = reportPdf(folder.path(), {"2026-02-01", "2026-02-28", pdf});
        QCOMPARE(run.status, 0);
        const QString text = pdfText(pdf);
        QVERIFY2(withoutBlanks(text).contains(withoutBlanks(
                     QStringLiteral("この期間 (2026/02/01 – 2026/02/28) の記録はありません。"))),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("まとめ")));
        const QString info = popplerSays(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // The document's title names the report once, then whose and which days.
        const QString title =
            QRegularExpression(QStringLiteral("Title:\\s+([^\\n]*)")).match(info).captured(1);
        QCOMPARE(title.count(QStringLiteral("健康レポート")), 1);
        QVERIFY2(title.contains(QStringLiteral("2026/02/01")), qPrintable(title));
    }

    // 70 days fill several pages: every day once, in order, and the table's headings on each
    // page that holds its rows.
    void theDayTableRunsOverPagesWithItsHeadings() {
        TestFolder folder;
        // January's 31 days, February's 28 and 11 in March make the 70. The period asked for runs
        // to 31 March, so its last 20 days have no record and must add no rows.
        sqlOn(folder.databasePath(), insertDays(0, 70));  // 2009/01/01 to 2009/03/11
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("r.pdf"));
        QCOMPARE(reportPdf(folder.path(), {"2009-01-01", "2009-03-31", pdf}).status, 0);
        const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
        // If pdfinfo gives no answer, the capture is empty and toInt() returns 0, which the
        // minimum of three pages then rejects.
        const int count =
            pages.match(popplerSays(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
        QVERIFY(count >= 3);
        // A date counts as a table row only when a weekday in full-width brackets follows it
        // directly. Dates printed without one, such as those of the period, are not counted.
        const QRegularExpression row(QStringLiteral("(2009/\\d\\d/\\d\\d)（[日月火水木金土]）"));
        QStringList days;
        // Each page is extracted on its own by giving the same number as first and last page. Only
        // so can the test tell whether a page with rows also carries the headings.
        for (int page = 1; page <= count; ++page) {
            const QString text = popplerSays(QStringLiteral("pdftotext"),
                                             {"-enc", "UTF-8", "-f", QString::number(page), "-l",
                                              QString::number(page), pdf, "-"});
            QStringList onPage;
            for (auto m = row.globalMatch(text); m.hasNext();) onPage << m.next().captured(1);
            // A page without day rows, for instance one with just charts, needs no table heading.
            if (!onPage.isEmpty())
                QVERIFY2(text.contains(QStringLiteral("日付")), qPrintable(text));
            days += onPage;
        }
        // The size comes first, so that indexing below stays in range. With exactly 70 entries,
        // each equal to the expected day, no day can be missing, repeated or out of order.
        QCOMPARE(days.size(), 70);
        for (int i = 0; i < 70; ++i)
            QCOMPARE(days[i], QDate(2009, 1, 1).addDays(i).toString(QStringLiteral("yyyy/MM/dd")));
    }

    void refusalsWriteNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        const QString pdf = QStringLiteral("report.pdf");
        QTest::newRow("no such day") << QStringList{"2026-02-30", "2026-03-01", pdf} << 1
                                     << QStringLiteral("期間の日付を読めません");
        QTest::newRow("another form") << QStringList{"2026/11/01", "2026/11/30", pdf} << 1
                                      << QStringLiteral("期間の日付を読めません");
        QTest::newRow("reversed") << QStringList{"2026-11-30", "2026-11-01", pdf} << 1
                                  << QStringLiteral("より後です");
        QTest::newRow("too long") << QStringList{"2000-01-01", "2026-11-30", pdf} << 1
                                  << QStringLiteral("10 年以内");
        QTest::newRow("a pipe") << QStringList{"2026-11-01", "2026-11-30", "pipe"} << 1
                                << QStringLiteral("通常のファイルではない");
        QTest::newRow("the records") << QStringList{"2026-11-01", "2026-11-30", "qvzelta.nx1"} << 1
                                     << QStringLiteral("このプログラムが使っているファイル");
        QTest::newRow("no folder") << QStringList{"2026-11-01", "2026-11-30", "missing/r.pdf"} << 1
                                   << QStringLiteral("フォルダーが見つかりません");
        QTest::newRow("a folder") << QStringList{"2026-11-01", "2026-11-30", "folder"} << 1
                                  << QStringLiteral("フォルダーです。ファイル名を指定してください");
        QTest::newRow("a read-only folder")
            << QStringList{"2026-11-01", "2026-11-30", "locked/r.pdf"} << 1
            << QStringLiteral("に書き込む許可がありません");
        QTest::newRow("a backup copy")
            << QStringList{"2026-11-01", "2026-11-30", "backups/qvzelta-20261101-090000.nx1"} << 1
            << QStringLiteral("このプログラムが使っているファイル");
        QTest::newRow("the backups folder")
            << QStringList{"2026-11-01", "2026-11-30", "backups/new.pdf"} << 1
            << QStringLiteral("このプログラムが使っているファイル");
        // In a folder others may write to: their file at the report's name is theirs.
        QTest::newRow("another user's file")
            << QStringList{"2026-11-01", "2026-11-30", "theirs.pdf"} << 1
            << QStringLiteral("ほかのユーザーのファイルのため、置き換えません");
        QTest::newRow("no file") << QStringList{"2026-11-01", "2026-11-30"} << 2
                                 << QStringLiteral("3つを指定してください");
        QTest::newRow("one more") << QStringList{"2026-11-01", "2026-11-30", pdf, "x"} << 2
                                  << QStringLiteral("余分な引数があります: x");
    }
    void refusalsWriteNothing() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        TestFolder folder;
        storeNovember(folder.path());
        const QString pipe = QDir(folder.path()).filePath(QStringLiteral("pipe"));
        if (arguments.join(u' ').contains(u"pipe"))
            SKIP_ON_WINDOWS("no named pipes in folders; device names have their own test");
#ifndef _WIN32
        QVERIFY(platformfaults::makeFifo(pipe));
#endif
        const QDir root(folder.path());
        QVERIFY(root.mkdir("folder") && root.mkdir("locked") && root.mkdir("backups"));
        QVERIFY(QFile::setPermissions(root.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
        const auto unlock = qScopeGuard([&] {
            QFile::setPermissions(root.filePath("locked"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (QByteArray(QTest::currentDataTag()) == "a read-only folder") {
            SKIP_ON_WINDOWS("a folder's read-only mark does not stop new files in it");
#ifndef _WIN32
            if (::geteuid() == 0) QSKIP("root writes into any folder");
#endif
        }
        QByteArray theirs;
        if (QByteArray(QTest::currentDataTag()) == "another user's file") {
            SKIP_ON_WINDOWS("a file of another account needs that account");
#ifndef _WIN32
            if (::geteuid() != 0) QSKIP("only root can give a file to another user");
            theirs = "their own file";
            QFile file(root.filePath("theirs.pdf"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size());
            file.close();
            if (::chown(QFile::encodeName(file.fileName()).constData(), 65534, 65534) != 0)
                QSKIP("no other user to give a file to here (a user namespace)");
#endif
        }
        const QString copy = root.filePath("backups/qvzelta-20261101-090000.nx1");
        QVERIFY(QFile::copy(folder.databasePath(), copy));
        QFile::setPermissions(copy, QFile::ReadOwner);
        if (!arguments.isEmpty() && arguments.size() >= 3)
            arguments[2] = QDir(folder.path()).filePath(arguments[2]);
        const QStringList before = entries(folder.path());
        const QByteArray records = fileBytes(folder.databasePath());
        const Run run = reportPdf(folder.path(), arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(entries(folder.path()), before);
        QCOMPARE(entries(root.filePath("backups")), QStringList{"qvzelta-20261101-090000.nx1"});
        QCOMPARE(fileBytes(folder.databasePath()), records);
        if (!theirs.isEmpty()) QCOMPARE(fileBytes(root.filePath("theirs.pdf")), theirs);
    }

    // The program itself, where no display can be opened: it draws off screen and prints its one
    // line, with nothing from Qt on the error stream.
    void needsNoDisplay() {
        TestFolder folder;
        storeNovember(folder.path());
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("r.pdf"));
        const ChildRun run = runChild(
            QStringLiteral(ZELTAMORA_PROGRAM),
            {"--report-pdf", "2026-11-01", "2026-11-30", pdf, "--database", folder.databasePath()},
            {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("健康レポートを書き出しました: %1\n")
                              .arg(QDir::toNativeSeparators(pdf)));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("26,502 歩")));
    }
};

QTEST_MAIN(TestReportPdf)
#include "test_reportpdf.moc"
