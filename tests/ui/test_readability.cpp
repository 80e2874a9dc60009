// The window as a Japanese user reads it: keys on the calendar, whole values in boxes and
// cells, notices broken at phrases, chart axes and route names, Qt's dialogs in Japanese.
#include <QApplication>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app/qttranslations.h"
#include "store/recordstore.h"
#include "support/testwindow.h"
#include "ui/window/prompter.h"
#include "ui/window/tform1.h"
#include "views/charts.h"
#include "views/fitting.h"
#include "views/report.h"
#include "views/windowplace.h"

namespace {
struct Window : TestWindow {
    Window() : TestWindow(QDateTime(QDate(2009, 10, 20), QTime(20, 0, 0))) { start(); }
    QTableView* calendarView() const { return ui().MonthCalendar1->findChild<QTableView*>(); }
    void registerDay(const QDate& day, int steps, const QString& memo = {},
                     const QString& weight = "61.5") {
        TestWindow::registerDay(day, QString::number(steps), weight, QStringLiteral("19.5"), memo);
    }
    int recordCount() const { return static_cast<int>(records().size()); }
};

// Every box of the display-only areas shows its whole text from its start, or offers it whole as
// its tooltip when even the smallest size cannot.
QStringList cutBoxes(const TForm1& form) {
    QStringList cut;
    for (QLineEdit* box : form.findChildren<QLineEdit*>()) {
        if (!box->isReadOnly() && box->isEnabled()) continue;
        if (!box->isVisible() || box->text().isEmpty()) continue;
        const bool fits =
            box->fontMetrics().horizontalAdvance(box->text()) <= fitting::textRoom(box);
        if (!fits && (box->cursorPosition() != 0 || box->toolTip() != box->text()))
            cut << box->objectName() + '=' + box->text();
    }
    return cut;
}
}  // namespace

class TestReadability : public QObject {
    Q_OBJECT
  private slots:
    void lettersOnTheCalendarDoNothing_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("e would end the program") << int(Qt::Key_E);
        QTest::newRow("r would register") << int(Qt::Key_R);
        QTest::newRow("a blank") << int(Qt::Key_Space);
    }
    void lettersOnTheCalendarDoNothing() {
        QFETCH(int, key);
        Window w;
        QTest::mouseClick(
            w.calendarView()->viewport(), Qt::LeftButton, {},
            w.calendarView()->visualRect(w.calendarView()->model()->index(3, 2)).center());
        w.ui().edtRFootstep->setText("8000");
        w.ui().edtRWeight->setText("61.5");
        w.ui().edtRBFP->setText("19.5");
        QTest::keyClick(w.calendarView(), static_cast<Qt::Key>(key));
        QVERIFY(w.form->isVisible());
        QCOMPARE(w.recordCount(), 0);
        QCOMPARE(w.prompter.errors + w.prompter.messages, QStringList());
    }

    void digitsOnTheCalendarChangeNoDay() {
        Window w;
        const QString day = w.ui().edtInputdate->text();
        w.calendarView()->setFocus();
        QTest::keyClicks(w.calendarView(), "8000");
        QTest::keyClick(w.calendarView(), Qt::Key_Return);
        QCOMPARE(w.ui().MonthCalendar1->selectedDate(), QDate(2009, 10, 20));
        QCOMPARE(w.ui().edtInputdate->text(), day);
        QCOMPARE(w.ui().edtAge->text(), QStringLiteral("39"));
    }

    void focusAfterTheNextChallengeIsHarmless() {
        Window w;
        w.registerDay(QDate(2009, 10, 20), 800000);
        QVERIFY(w.ui().btnNextChallenge->isEnabled());
        w.ui().btnNextChallenge->setFocus();
        QTest::keyClick(w.ui().btnNextChallenge, Qt::Key_Space);
        QCOMPARE(w.ui().dbeChacount->text(), QStringLiteral("2"));
        QWidget* focus = w.form->focusWidget();
        QVERIFY(focus &&
                (focus == w.ui().MonthCalendar1 || w.ui().MonthCalendar1->isAncestorOf(focus)));
        QTest::keyClick(focus, Qt::Key_Space);
        QTest::keyClick(focus, Qt::Key_E);
        QVERIFY(w.form->isVisible());
        // The remaining steps are the whole-route count, shown whole from its start.
        QCOMPARE(w.ui().edtRestFootstep->text(), QStringLiteral("765714.2857"));
        QCOMPARE(cutBoxes(*w.form), QStringList());
    }

    // The window opens as large as its screen's free area takes, frame and all, centred there;
    // what does not fit scrolls, its scroll bar given room across the other way.
    void theWindowOpensToFitItsScreen_data() {
        QTest::addColumn<QRect>("available");  // in logical pixels, the task bar left out
        QTest::addColumn<QRect>("client");
        const QMargins frame(8, 31, 8, 8);
        QTest::newRow("1366×768 at 100 %") << QRect(0, 0, 1366, 728) << QRect(172, 31, 1021, 689);
        QTest::newRow("1920×1080 at 150 %") << QRect(0, 0, 1280, 688) << QRect(129, 31, 1021, 649);
        QTest::newRow("1920×1080 at 200 %") << QRect(0, 0, 960, 516) << QRect(8, 31, 944, 477);
        QTest::newRow("2560×1440 at 100 %")
            << QRect(0, 0, 2560, 1400) << QRect(778, 360, 1004, 703);
        QTest::newRow("a second screen, right of the first")
            << QRect(1920, 0, 1366, 728) << QRect(2092, 31, 1021, 689);
    }
    void theWindowOpensToFitItsScreen() {
        QFETCH(QRect, available);
        QFETCH(QRect, client);
        QCOMPARE(windowplace::clientArea({1004, 703}, available, {8, 31, 8, 8}, 17), client);
    }

    // On screen, the pages keep every position and size they were placed at: in a window
    // smaller than they are they scroll to each edge, in a larger one they stand in its middle.
    void thePagesKeepTheirPlaceInAnyWindow() {
        Window w;
        QVERIFY2(w.form->screen()->availableGeometry().contains(w.form->geometry()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(w.form->x())
                                .arg(w.form->y())
                                .arg(w.form->width())
                                .arg(w.form->height())));
        auto* area = w.form->findChild<QScrollArea*>("sbxPages");
        QVERIFY(area && !area->accessibleName().isEmpty());
        QCOMPARE(w.form->pages()->size(), QSize(1004, 703));
        w.form->resize(700, 500);
        QScrollBar* across = area->horizontalScrollBar();
        QTRY_VERIFY(across->isVisible() && across->maximum() > 0);
        QScrollBar* down = area->verticalScrollBar();
        QVERIFY(down->isVisible() && down->maximum() > 0);
        // As far right and down as they go, as a user drags them: the pages' last corner shows.
        QTest::keyClick(across, Qt::Key_End);
        QTest::keyClick(down, Qt::Key_End);
        const QPoint corner = w.form->pages()->mapTo(area->viewport(), QPoint(1003, 702));
        QVERIFY2(area->viewport()->rect().contains(corner),
                 "the pages' far corner stays out of reach");

        w.form->resize(1400, 900);
        // As much room on either side, to the pixel an odd difference leaves.
        const auto centred = [&] {
            const QRect page = w.form->pages()->geometry();
            const QRect room = area->viewport()->rect();
            return page.size() == QSize(1004, 703) && room.width() >= 1400 - 20 &&
                   std::abs(page.left() - (room.right() - page.right())) <= 1 &&
                   std::abs(page.top() - (room.bottom() - page.bottom())) <= 1;
        };
        QTRY_VERIFY(centred());
        QTRY_VERIFY(!across->isVisible());
    }

    void everyTabCaptionIsShownWhole() {
        Window w;
        QTabBar* bar = w.form->pages()->tabBar();
        for (int page = 0; page < bar->count(); ++page) {
            const QRect tab = bar->tabRect(page);
            QVERIFY2(tab.left() >= 0 && tab.right() < bar->width(), qPrintable(bar->tabText(page)));
            QVERIFY(tab.width() >= bar->fontMetrics().horizontalAdvance(bar->tabText(page)));
        }
    }

    void boxesShowWholeValues_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("a rate of 154.3125") << QList<int>{12345};
        QTest::newRow("just short of 大井川焼津藤枝スマートIC") << QList<int>{255000};
        QTest::newRow("ten times the route") << QList<int>{7657143};
        QTest::newRow("beyond the goal by 536.0005 km") << QList<int>{1531429, 1};
    }
    void boxesShowWholeValues() {
        QFETCH(QList<int>, steps);
        Window w;
        for (int i = 0; i < steps.size(); ++i) w.registerDay(QDate(2009, 10, 20 - i), steps[i]);
        QCOMPARE(w.prompter.errors, QStringList());
        for (int page : {0, 2}) {
            w.form->pages()->setCurrentIndex(page);
            QVERIFY2(cutBoxes(*w.form).isEmpty(), qPrintable(cutBoxes(*w.form).join(" | ")));
        }
        if (steps[0] == 255000)
            QCOMPARE(w.form->findChild<QLineEdit*>("edtNextStn")->text(),
                     QStringLiteral("大井川焼津藤枝スマートIC"));
    }

    void gridCellsShowWholeTexts() {
        Window w;
        for (int day = 1; day <= 20; ++day) w.registerDay(QDate(2009, 10, day), 9000 + day * 37);
        w.form->pages()->setCurrentIndex(1);
        auto* history = w.find<QTableView>("dbgWalkRecord");
        auto* delegate = qobject_cast<WholeTextDelegate*>(history->itemDelegate());
        QVERIFY(delegate);
        bool smaller = false;
        for (int row = 0; row < history->model()->rowCount(); ++row) {
            for (int column = 0; column < history->model()->columnCount() - 1;
                 ++column) {  // the memo runs on
                const QModelIndex index = history->model()->index(row, column);
                const int width = history->columnWidth(column);
                const QFont font = delegate->cellFont(index, width);
                QVERIFY2(QFontMetrics(font).horizontalAdvance(index.data().toString()) <= width - 4,
                         qPrintable(index.data().toString()));
                smaller = smaller || font.pixelSize() < history->font().pixelSize();
            }
        }
        QVERIFY(smaller || QFontMetrics(history->font()).horizontalAdvance("21.2803") <=
                               history->columnWidth(6) - 4);
    }

    // Every grid's column titles are shown whole, in the style the window has (Windows' own
    // draws its titles with wider margins than Fusion): a smaller size where one would not fit.
    void everyGridTitleIsShownWhole() {
        Window w;
        for (int page = w.form->pages()->count() - 1; page >= 0; --page)
            w.form->pages()->setCurrentIndex(page);  // every grid is made
        QStringList cut;
        int titles = 0;
        for (QTableView* grid : w.form->findChildren<QTableView*>()) {
            if (grid->objectName().startsWith("qt_")) continue;  // a calendar's days
            auto* header = qobject_cast<WholeTitleHeader*>(grid->horizontalHeader());
            if (!header) {
                cut << grid->objectName() + ": its titles are not fitted";
                continue;
            }
            for (int c = 0; c < header->count(); ++c) {
                const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
                if (header->isSectionHidden(c) || title.isEmpty()) continue;
                ++titles;
                if (QFontMetrics(header->titleFont(c)).horizontalAdvance(title) >
                    header->titleRoom(c))
                    cut << QStringLiteral("%1 %2").arg(grid->objectName(), title);
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
        QVERIFY(titles > 40);
    }

    // A message naming a file shows its path on one line (a box breaking it after 「C:」 was
    // the one break its line breaking found).
    void aPathInAMessageIsShownWhole() {
        // The window's font, and a path as long as a backup's in a Japanese user's profile: it
        // fits a screen of 800 pixels (this test's, off screen) on one line.
        QApplication::setFont(windowFont());
        const QString path = QStringLiteral(
            "C:\\Users\\髙橋\\AppData\\Roaming\\zeltamora\\backups\\qvzelta-20270104-063926.nx1");
        DialogPrompter prompter;
        int shownWidth = 0, needed = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            shownWidth = label->contentsRect().width();
            needed = label->fontMetrics().horizontalAdvance(path);
            box->reject();
        });
        prompter.confirm(QStringLiteral("次のファイルの内容に戻します。\n\n%1\n記録: 3 件\n\n"
                                        "よろしいですか?")
                             .arg(path));
        QVERIFY(needed > 0);
        QVERIFY2(shownWidth >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(shownWidth).arg(needed)));
    }

    void noticesBreakAtPhrases() {
        Window w;
        QLabel* goal = w.ui().lblNextTry;
        auto* note = w.form->findChild<QLabel*>("lblUsageNote");
        QCOMPARE(goal->text().split('\n'),
                 QStringList({"ゴールに着いたので", "次の挑戦を開始してください。"}));
        QCOMPARE(note->text().split('\n'),
                 QStringList({"各画面の［プログラム終了］ボタンで終了すると",
                              "プログラム終了時間と入力時間が記録されます。"}));
        for (QLabel* label : {goal, note}) {
            for (const QString& line : label->text().split('\n'))
                QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->width(),
                         qPrintable(line));
            QVERIFY(!label->accessibleName().contains('\n'));
        }
    }

    void routeChartNamesEveryShownPointWhole() {
        Window w;
        w.registerDay(QDate(2009, 10, 20), 255000);
        w.form->pages()->setCurrentIndex(2);
        auto* route = w.find<RecordChart>("DBChart7");
        const QStringList shown = route->shownLabels();
        QVERIFY(shown.size() > 10);
        QCOMPARE(shown.first(), QStringLiteral("東京IC"));
        QCOMPARE(shown.last(), QStringLiteral("西宮IC"));
        const QFontMetrics metrics(route->labelsFont());
        for (const QString& name : route->labels())
            QVERIFY2(metrics.horizontalAdvance(name) <= route->plotArea().left(), qPrintable(name));
    }

    void valueAxesReadLikeTheirQuantity() {
        Window w;
        QCOMPARE(w.find<RecordChart>("DBChart1")->valueLabelFormat(),
                 QString());  // empty: a bare axis
        for (int day = 1; day <= 5; ++day) w.registerDay(QDate(2009, 10, day), 9000 + day * 1000);
        auto* steps = w.find<RecordChart>("DBChart1");
        w.showPageOf(steps);
        QCOMPARE(steps->valueLabelFormat(), QStringLiteral("%.0f"));
        QVERIFY(steps->otherAxisRange().first >= 0);
        // Monthly BMIs a point apart inside the healthy band (18.5–25): the axis reaches one edge
        // of the band, the nearer, so the band is seen where it ends, not as the whole plot.
        w.showPage("tabInput");
        w.registerDay(QDate(2009, 9, 30), 9000, {}, "62");
        auto* bmi = w.find<RecordChart>("DBChart5");
        w.showPageOf(bmi);
        QCOMPARE(bmi->values().size(), std::size_t(2));
        const auto [low, high] = bmi->otherAxisRange();
        QVERIFY2((low <= 18.5) != (high >= 25),
                 qPrintable(QStringLiteral("%1–%2").arg(low).arg(high)));
        w.showPage("tabInput");
        w.registerDay(QDate(2009, 10, 6), 0);
        w.showPageOf(steps);
        QVERIFY(steps->otherAxisRange().first >= 0);
    }

    // A single value stands on an axis that says what it is: a count from 0, a measure with a
    // span around it, never a sliver of a few units around one dot.
    void aSingleValueHasASensibleAxis() {
        Window w;
        w.registerDay(QDate(2009, 10, 1), 67190, {}, "62");
        auto* months = w.find<RecordChart>("DBChart1");
        w.showPageOf(months);
        QCOMPARE(months->values().size(), std::size_t(1));
        QCOMPARE(months->otherAxisRange().first, 0.0);
        QVERIFY(months->otherAxisRange().second >= 67190);
        auto* weights = w.find<RecordChart>("dayWeightChart");
        w.showPageOf(weights);
        const auto [low, high] = weights->otherAxisRange();
        QVERIFY2(low <= 62 - 3 && high >= 62 + 3 && low > 0,
                 qPrintable(QStringLiteral("%1–%2").arg(low).arg(high)));
    }

    void qtDialogsSpeakJapanese() {
        QLocale::setDefault(QLocale::c());  // as a system set to English
        QVERIFY(installQtJapanese(qApp));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"),
                 QStringLiteral("名前を付けて保存"));
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") !=
                QStringLiteral("Cancel"));
        // Dates and sizes Qt formats itself, whatever the system's locale.
        QCOMPARE(QLocale().toString(QDate(2026, 12, 16), QLocale::LongFormat),
                 QStringLiteral("2026年12月16日水曜日"));
    }

    void reportEllipsisInsteadOfCut() {
        Window w;
        const QString memo = QStringLiteral(
            "朝から川沿いを歩いて隣町の図書館まで行き、帰りは公園を回って夕方に戻った長い一日");
        w.registerDay(QDate(2009, 10, 20), 9000, memo);
        const ReportDefinition definition =
            parseReportDefinition("title = 歩行記録\ncolumn = diary | メモ | 40\n");
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("report.pdf"));
        applyPaper(definition, printer);
        w.showPage("tabWalkRecord");
        renderWalkReport(definition, w.form->store()->history(), printer);
        if (!popplerHas("pdftotext"))
            QSKIP("pdftotext (poppler-utils, installed by ./test.sh) reads the PDF's text");
        const QString printed = popplerSays("pdftotext", {out.filePath("report.pdf"), "-"});
        QVERIFY2(printed.contains(memo.left(5)) && printed.contains(QStringLiteral("…")) &&
                     !printed.contains(memo),
                 qPrintable(printed));
    }
};

QTEST_MAIN(TestReadability)
#include "test_readability.moc"
