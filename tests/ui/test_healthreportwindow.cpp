// The health report as the user makes it on the window: 健康レポート… on データ履歴 opens a dialog
// for the period, which previews the report, saves it as a PDF the user names, or prints it.
// Today is 2026/12/16; November holds two days.
#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "store/recordstore.h"
#include "support/testwindow.h"
#include "ui/healthreport/healthreportdialog.h"

namespace {
// Fixes the clock, so that last month is November 2026, 1 to 30, whatever the day the tests are
// run on.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// The records have to be in the folder before start(), as the window is then brought up over them.
struct Window : TestWindow {
    Window() : TestWindow(kNow) {
        {
            // The inner block destroys this store once the two days are written, before start()
            // begins to use the same folder.
            RecordStore store(folder.path());
            // The two days make numbers that can be told apart in a report: 8,000 + 12,000 =
            // 20,000 steps, an average of 10,000. Only this first day has a memo, so the memo's
            // text shows whether 11/01 was reported.
            store.insertWalkRecord(walkDay({2026, 11, 1}, 8000, "72.5", "25.0865", "22.5",
                                           QStringLiteral("朝の散歩")));
            store.insertWalkRecord(walkDay({2026, 11, 20}, 12000, "71.9", "24.8789", "22"));
        }
        start();
    }

    // As the user opens it: the page's tab, then a click on the button.
    HealthReportDialog* openDialog() {
        // The button has to be on the page on view before it can be clicked as a user would. The
        // click returns while the dialog is still open, so the dialog is then looked up among the
        // form's children; null means that none was made.
        showPage("tabWalkRecord");
        QTest::mouseClick(find<QPushButton>("healthReportButton"), Qt::LeftButton);
        return form->findChild<HealthReportDialog*>();
    }
    template <typename T>
    T* in(HealthReportDialog* dialog, const char* name) {
        // Searches below the dialog, not the whole window. The result is null when no child has
        // both this name and the type T.
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    // 期間を指定 chosen with the keyboard, then both days set as a user does: the year with the
    // arrow keys, the month and day typed.
    void chooseDays(HealthReportDialog* dialog, const QDate& from, const QDate& to) {
        auto* period = in<QComboBox>(dialog, "healthReportPeriod");
        period->setFocus();
        // End goes to the last entry of the list, which enables the two date boxes; the loop below
        // checks this before it types.
        QTest::keyClick(period, Qt::Key_End);
        for (auto [name, day] : {std::pair{"healthReportFrom", from}, {"healthReportTo", to}}) {
            auto* edit = in<QDateEdit>(dialog, name);
            // A check that fails in this helper returns from the helper alone: the test is marked
            // as failed but goes on with its next line.
            QVERIFY(edit->isEnabled());
            edit->setFocus();
            // Home puts the cursor in the year, the box's first part, so that the arrow keys step
            // years and not days.
            QTest::keyClick(edit, Qt::Key_Home);
            // The presses are counted from the year the box shows now: from 2026 to 2016 gives
            // -10, so Down is pressed ten times; the same year needs none.
            const int years = day.year() - edit->date().year();
            for (int i = 0; i < std::abs(years); ++i)
                QTest::keyClick(edit, years > 0 ? Qt::Key_Up : Qt::Key_Down);
            // The leading slash moves the cursor on from the year to the month, so 2026/11/15 is
            // finished by typing "/11/15".
            QTest::keyClicks(edit, day.toString(QStringLiteral("/MM/dd")));
            QCOMPARE(edit->date(), day);
        }
    }
};

// The tests that read a PDF back need this tool and are skipped where it is not installed.
bool pdftotextInstalled() { return popplerHas(QStringLiteral("pdftotext")); }
}  // namespace

// Each test makes a Window of its own, so no period, saved path or message carries over from one
// test to the next.
class TestHealthReportWindow : public QObject {
    Q_OBJECT
  private slots:
    // Beside CSV出力 and プレビューと印刷, over nothing else of the page; last month at first.
    void theButtonOpensTheDialogOnLastMonth() {
        Window w;
        auto* button = w.find<QPushButton>("healthReportButton");
        QCOMPARE(button->text(), QStringLiteral("健康レポート…"));
        QCOMPARE(button->accessibleName(), QStringLiteral("健康レポート"));
        QCOMPARE(button->geometry(), QRect(517, 10, 185, 36));
        // Direct children only: geometry() is relative to a widget's parent, so these rectangles
        // can be compared only among siblings.
        for (QWidget* other :
             button->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(other == button || !other->geometry().intersects(button->geometry()),
                     qPrintable(other->objectName()));
        HealthReportDialog* dialog = w.openDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->period(), std::pair(QDate(2026, 11, 1), QDate(2026, 11, 30)));
        QCOMPARE(w.in<QLabel>(dialog, "healthReportDays")->text(),
                 QStringLiteral("2026/11/01 – 2026/11/30（30日間）"));
        // The date boxes stay disabled until 期間を指定 is chosen; for last month they can't be edited.
        QVERIFY(!w.in<QDateEdit>(dialog, "healthReportFrom")->isEnabled());
        // A label whose text changes says that text to a screen reader, not a fixed name.
        QCOMPARE(QAccessible::queryAccessibleInterface(w.in<QLabel>(dialog, "healthReportDays"))
                     ->text(QAccessible::Name),
                 QStringLiteral("2026/11/01 – 2026/11/30（30日間）"));
    }

    // A whole day typed over each box's text, another year too, sets the period.
    void wholeDaysCanBeTyped() {
        Window w;
        HealthReportDialog* dialog = w.openDialog();
        auto* period = w.in<QComboBox>(dialog, "healthReportPeriod");
        period->setFocus();
        QTest::keyClick(period, Qt::Key_End);
        for (auto [name, typed] : {std::pair{"healthReportFrom", "2025/12/01"},
                                   std::pair{"healthReportTo", "2026/1/15"}}) {
            auto* edit = w.in<QDateEdit>(dialog, name);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromLatin1(typed));
            // Tab ends the entry, so the box takes the typed text as its day before period() is
            // read; "2026/1/15" needs no leading zero.
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        QCOMPARE(dialog->period(), std::pair(QDate(2025, 12, 1), QDate(2026, 1, 15)));

        // The start after the end: said whole, inside the dialog.
        auto* to = w.in<QDateEdit>(dialog, "healthReportTo");
        // The start is still 2025/12/01 from the loop above, so this end lies one day before it.
        to->setFocus();
        QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(to, QStringLiteral("2025/11/30"));
        QTest::keyClick(to, Qt::Key_Return);
        auto* days = w.in<QLabel>(dialog, "healthReportDays");
        QVERIFY(days->text().contains(QStringLiteral("より後です")));
        // Measures the message wrapped at the label's own width. The 1000 pixels of height leave
        // room for more lines than the label has, so a text too long for it shows up as a height
        // above days->height().
        const QRect needed =
            QFontMetrics(days->font())
                .boundingRect(QRect(0, 0, days->width(), 1000), Qt::TextWordWrap, days->text());
        QVERIFY2(needed.height() <= days->height() && needed.width() <= days->width(),
                 qPrintable(QStringLiteral("%1×%2 in %3×%4")
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(days->width())
                                .arg(days->height())));
        QVERIFY(dialog->rect().contains(days->geometry()));
    }

    // Starts the period on 11/15 so that one of the two recorded days falls outside it. Both ends
    // count: 15 to 30 November is 16 days.
    void savesTheDaysChosenAsAPdf() {
        if (!pdftotextInstalled()) QSKIP("pdftotext reads the PDF's text");
        Window w;
        HealthReportDialog* dialog = w.openDialog();
        w.chooseDays(dialog, QDate(2026, 11, 15), QDate(2026, 11, 30));
        QCOMPARE(dialog->period(), std::pair(QDate(2026, 11, 15), QDate(2026, 11, 30)));
        QTemporaryDir out;
        const QString pdf = QDir(out.path()).filePath(QStringLiteral("検診用.pdf"));
        // This path is the answer the save dialog gives when the button is clicked, so it has to
        // be set first.
        w.reportPath = pdf;
        QTest::mouseClick(w.in<QPushButton>(dialog, "healthReportSave"), Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        // The offered name carries both days of the period. value(0) gives an empty string if no
        // name was offered, so the comparison fails instead of reading past the list.
        QCOMPARE(QFileInfo(w.offeredReportNames.value(0)).fileName(),
                 QStringLiteral("健康レポート_20261115_20261130.pdf"));
        QCOMPARE(w.in<QLabel>(dialog, "healthReportStatus")->text(),
                 QStringLiteral("保存しました: %1").arg(QDir::toNativeSeparators(pdf)));
        // The report holds health data, so its owner alone may read and write the file.
        COMPARE_MODE(pdf, 0600);
        // Text taken from a PDF can have blanks where the layout put gaps, so they are removed
        // from both sides before comparing.
        const QString text = withoutBlanks(pdfText(pdf));
        QVERIFY2(
            text.contains(withoutBlanks(QStringLiteral("期間 2026/11/15 – 2026/11/30（16日間）"))),
            qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("12,000歩")));
        QVERIFY(!text.contains(QStringLiteral("朝の散歩")));  // 11/01 lies before the period
        // The next save is offered in the folder of this one.
        QTest::mouseClick(w.in<QPushButton>(dialog, "healthReportSave"), Qt::LeftButton);
        QCOMPARE(QFileInfo(w.offeredReportNames.value(1)).absolutePath(), out.path());
    }

    void printsOnThePrinterChosen() {
        if (!pdftotextInstalled()) QSKIP("pdftotext reads the printed PDF's text");
        Window w;
        HealthReportDialog* dialog = w.openDialog();
        QTemporaryDir out;
        // Stands for the printer the user picks: the pages go to a PDF, which can be read back.
        w.printTo = QDir(out.path()).filePath(QStringLiteral("printed.pdf"));
        QTest::mouseClick(w.in<QPushButton>(dialog, "healthReportPrint"), Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        const QString text = withoutBlanks(pdfText(*w.printTo));
        // Last month is left as the period, so both days count: 20,000 steps in all, 10,000 a day
        // on the 2 days recorded out of 30, and the memo of 11/01.
        for (const char* expected : {"20,000歩", "10,000歩", "2日/30日", "朝の散歩"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    void previewShowsThePages() {
        Window w;
        HealthReportDialog* dialog = w.openDialog();
        QTest::mouseClick(w.in<QPushButton>(dialog, "healthReportPreview"), Qt::LeftButton);
        auto* preview = dialog->findChild<QPrintPreviewDialog*>();
        QVERIFY(preview && preview->isVisible());
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        // The preview lays out its pages after it is shown, so the count is polled until it is
        // reached or the time runs out.
        QTRY_VERIFY_WITH_TIMEOUT(pages->pageCount() >= 2,
                                 kPatientMs);  // the summary, then charts and days
        preview->close();
    }

    // The first two rows are refused for the period itself, before any button can be used. The
    // last has a valid period and is refused on saving, for the file it names.
    void refusals_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("recordsAsTarget");
        QTest::addColumn<QString>("said");
        QTest::newRow("reversed") << QDate(2026, 12, 10) << QDate(2026, 12, 1) << false
                                  << "期間の始まり (2026/12/10) が終わり (2026/12/01) より後です";
        // With both ends counted, 2016/12/01 to 2026/12/01 is ten years and one day, just past the
        // limit.
        QTest::newRow("too long") << QDate(2016, 12, 1) << QDate(2026, 12, 1) << false
                                  << "期間は 10 年以内にしてください";
        QTest::newRow("the records") << QDate(2026, 11, 1) << QDate(2026, 11, 30) << true
                                     << "このプログラムが使っているファイル";
    }
    void refusals() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, recordsAsTarget);
        QFETCH(QString, said);
        Window w;
        HealthReportDialog* dialog = w.openDialog();
        w.chooseDays(dialog, from, to);
        auto* save = w.in<QPushButton>(dialog, "healthReportSave");
        // The database's bytes are kept from before the click, so that the refused save can be
        // shown to have left the file as it was.
        const QByteArray records = fileBytes(w.db());
        if (recordsAsTarget) {
            w.reportPath = w.db();
            QTest::mouseClick(save, Qt::LeftButton);
            QCOMPARE(w.prompter.errors.size(), 1);
            QVERIFY2(w.prompter.errors[0].contains(said), qPrintable(w.prompter.errors[0]));
            QCOMPARE(fileBytes(w.db()), records);
            return;
        }
        // A refused period is explained in the label that otherwise shows the days, and all three
        // ways to make a report are disabled.
        QCOMPARE(w.in<QLabel>(dialog, "healthReportDays")->text(), said);
        for (const char* name : {"healthReportPreview", "healthReportSave", "healthReportPrint"})
            QVERIFY(!w.in<QPushButton>(dialog, name)->isEnabled());
    }
};

QTEST_MAIN(TestHealthReportWindow)
#include "test_healthreportwindow.moc"
