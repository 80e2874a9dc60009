/*
 * Runs the main window against a temporary database folder and a settable clock, then reads the
 * usage-log table with its own SQL to see what the run stored. Starting a run adds a row holding
 * its start time; the exit buttons fill in the end and the seconds, while a plain close leaves
 * both empty. The tests share no state: folder, clock and prompter are built first, and the form
 * gets pointers to the last two, so they must outlive it.
 */
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "store/recordstore.h"
#include "support/fixtures.h"
#include "ui/window/tform1.h"

namespace {
// In SQL, joining NULL with || makes the whole result NULL, so ifnull turns a missing end or
// duration into empty text. An unfinished run then reads "2009-07-26 10:00:00||".
QStringList usageLog(const TestFolder& folder) {
    return sqlOn(
        folder.databasePath(),
        R"(SELECT start_date_time || '|' || ifnull(end_date_time,'') || '|' || ifnull(input_time,'') FROM "qvzelta:gcount" ORDER BY rowid)");
}
}  // namespace

class TestRunLog : public QObject {
    Q_OBJECT
  private slots:
    void exitButtonCompletesTheRun_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("shown");
        const QDateTime start(QDate(2009, 7, 26), QTime(23, 40, 0));
        QTest::newRow("45 minutes across midnight")
            << start << qint64(45 * 60) << "2009-07-27 00:25:00"
            << "0:45:00";
        // 26 * 3600 + 5 is 93605 seconds; from 23:40:00 that ends at 01:40:05 two days later. The
        // shown hours must run past 24 instead of wrapping to 2:00:05.
        QTest::newRow("longer than a day")
            << start << qint64(26 * 3600 + 5) << "2009-07-28 01:40:05"
            << "26:00:05";
    }
    void exitButtonCompletesTheRun() {
        QFETCH(QDateTime, start);
        QFETCH(qint64, seconds);
        QFETCH(QString, end);
        QFETCH(QString, shown);
        TestFolder folder;
        FakeClock clock(start);
        RecordingPrompter prompter;
        TForm1 form({folder.path(), &clock, &prompter});
        form.show();
        QCOMPARE(prompter.errors, QStringList());
        clock.advanceSeconds(seconds);
        // Exit from a page other than the data-entry page, with its own button.
        form.pages()->setCurrentIndex(8);
        QTest::mouseClick(form.findChild<QPushButton*>("Button2"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(usageLog(folder), QStringList({start.toString("yyyy-MM-dd HH:mm:ss") + '|' + end +
                                                '|' + QString::number(seconds)}));
        // The table holds plain seconds, such as 2700, while the store's text for the same field
        // reads 0:45:00, so both forms are checked.
        QCOMPARE(form.store()->usageLog().currentText("input_time"), shown);
    }

    void closingOtherwiseKeepsOnlyTheStart() {
        TestFolder folder;
        FakeClock clock(QDateTime(QDate(2009, 7, 26), QTime(10, 0, 0)));
        RecordingPrompter prompter;
        {
            // The inner scope destroys this form before the next one opens the same database;
            // while it lived, the next would count as a second copy.
            TForm1 form({folder.path(), &clock, &prompter});
            form.show();
            form.close();
        }
        clock.set(QDateTime(QDate(2009, 7, 27), QTime(9, 0, 0)));
        {
            TForm1 form({folder.path(), &clock, &prompter});
            form.show();
            clock.advanceSeconds(60);
            form.Button26Click();
        }
        QCOMPARE(usageLog(folder), QStringList({"2009-07-26 10:00:00||",
                                                "2009-07-27 09:00:00|2009-07-27 09:01:00|60"}));
        QCOMPARE(prompter.errors, QStringList());
    }

    void missingDatabaseIsReportedAndExitKeepsTheWindow() {
        QTemporaryDir empty;
        FakeClock clock(QDateTime(QDate(2009, 7, 26), QTime(10, 0, 0)));
        RecordingPrompter prompter;
        TForm1 form({empty.path(), &clock, &prompter});
        form.show();
        QCOMPARE(prompter.errors.size(), 1);
        QVERIFY(prompter.errors[0].contains("qvzelta.nx1"));
        QVERIFY(prompter.errors[0].contains("ファイルが見つかりません"));
        QVERIFY(!QFile::exists(empty.filePath("qvzelta.nx1")));
        QCOMPARE(form.windowTitle(), QStringLiteral("Zeltamora 1.0"));
        QCOMPARE(form.pages()->count(), 13);
        form.EndProgram();
        QCOMPARE(prompter.errors.size(), 2);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestRunLog)
#include "test_runlog.moc"
