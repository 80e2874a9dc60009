/*
 * Drives the program's real window as a user would, with the answers to its dialogs supplied by
 * the test. The constructor prepares the database and the application-wide font and locale, and
 * start() builds the window with callbacks that read their answers from this object's fields and
 * note what was offered. Those answers are looked up when a dialog is asked for, so a test may
 * change them after start(); homePage, workInForeground and realExportDialog are taken over at
 * start() and must be set before it. The methods that act on the window need start() first, while
 * records() reads the database file directly.
 */
#include "support/testwindow.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "views/fitting.h"

void registerSelectedDay(TForm1& form, const QString& steps, const QString& weight,
                         const QString& bfp, const QString& memo) {
    const DataPage& ui = form.dataPage();
    ui.edtRFootstep->setText(steps);  // as pasted: the key filters do not see it
    ui.edtRWeight->setText(weight);
    ui.edtRBFP->setText(bfp);
    ui.edtRDiary->setText(memo);
    QTest::mouseClick(ui.btnWalkRecord, Qt::LeftButton);
}

void registerDay(TForm1& form, const QDate& day, const QString& steps, const QString& weight,
                 const QString& bfp, const QString& memo) {
    form.dataPage().MonthCalendar1->setSelectedDate(day);
    // Selecting a date from code does not emit clicked, which the calendar sends for a mouse
    // click, so it is emitted by hand.
    emit form.dataPage().MonthCalendar1->clicked(day);
    registerSelectedDay(form, steps, weight, bfp, memo);
}

TestWindow::TestWindow(const QDateTime& now, const QString& arrangeSql) : clock(now) {
    QApplication::setFont(windowFont());  // as the program sets them
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // The split takes no notice of quotes. Blank pieces are dropped, such as the line break left
    // after a final ";".
    for (const QString& statement : arrangeSql.split(u';', Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty()) sqlOn(folder.databasePath(), statement);
}

TForm1& TestWindow::start() {
    // The old window goes before the new one is built, so two never work on the same folder at
    // once.
    form.reset();
    FormServices services{folder.path(), &clock, &prompter};
    if (!realExportDialog)
        services.chooseExportFile = [this](const QString& lastName) {
            offeredNames << lastName;
            return exportPath;
        };
    services.openUrl = [this](const QUrl& url) { opened << url; };
    services.homePage = homePage;
    services.chooseRestoreFile = [this](const QString&) { return restorePath; };
    services.chooseImportFile = [this] { return importPath; };
    services.chooseReportFile = [this](const QString& suggested) {
        offeredReportNames << suggested;
        return reportPath;
    };
    services.setUpPrinter = [this](QPrinter& printer) {
        // Without a file to print to, the answer is that of a cancelled dialog.
        if (!printTo) return false;
        printer.setOutputFileName(*printTo);
        return true;
    };
    services.chooseImageFile = [this](const QString& suggested) {
        offeredImageNames << suggested;
        return imagePath;
    };
    services.workInForeground = workInForeground;
    form = std::make_unique<TForm1>(services);
    form->show();
    // Keys go to the active window: without a window manager (Wine on Xvfb) it is asked for.
    form->activateWindow();
    (void)QTest::qWaitForWindowActive(form.get(), 5000);
    return *form;
}

void TestWindow::showPage(const char* pageName) {
    form->pages()->setCurrentWidget(find<QWidget>(pageName));
}

void TestWindow::showPageOf(QWidget* widget) {
    // Climbs from the widget through its parents to the first one that is itself a page, as
    // indexOf gives -1 for the others. A widget outside the pages leaves the view unchanged.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (form->pages()->indexOf(w) >= 0) {
            form->pages()->setCurrentWidget(w);
            return;
        }
    }
}

void TestWindow::selectDay(const QDate& day) {
    ui().MonthCalendar1->setSelectedDate(day);
    emit ui().MonthCalendar1->clicked(day);
}

void TestWindow::registerDay(const QString& steps, const QString& weight, const QString& bfp,
                             const QString& memo) {
    registerSelectedDay(*form, steps, weight, bfp, memo);
}

void TestWindow::registerDay(const QDate& day, const QString& steps, const QString& weight,
                             const QString& bfp, const QString& memo) {
    ::registerDay(*form, day, steps, weight, bfp, memo);
}

ImportPreview* TestWindow::openImportPreview(const QString& file) {
    // Set before the click, because the window's import callback reads it once the button is
    // pressed.
    importPath = file;
    showPage("tabDataManage");
    QTest::mouseClick(find<QPushButton>("btnImport"), Qt::LeftButton);
    return form->findChild<ImportPreview*>(QStringLiteral("ImportPreview"));
}

QStringList TestWindow::records(const QString& columns) const {
    // The columns go into the SQL as they stand, so expressions work too, such as two columns
    // joined by ||.
    return sqlOn(
        folder.databasePath(),
        QStringLiteral(R"(SELECT %1 FROM "qvzelta:qvrecord" ORDER BY rcd_date)").arg(columns));
}
