// Works the real window without end so a test can kill it at any moment: registers new days,
// saves the profile now and then and starts the next challenge at every goal. After each
// operation that succeeded it prints one line and flushes: crashworker FOLDER
// With --one-day it registers one day (starting the next challenge first at the goal), reports
// it and then waits to be killed.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "core/clock.h"
#include "store/recordstore.h"
#include "support/testwindow.h"
#include "ui/window/prompter.h"
#include "ui/window/tform1.h"

namespace {
class Clock1 final : public Clock {
  public:
    QDateTime now() const override { return QDateTime(QDate(2009, 7, 26), QTime(12, 0, 0)); }
};

class CountingPrompter final : public Prompter {
  public:
    void message(const QString& t) override {
        ++failures, std::printf("MSG %s\n", qUtf8Printable(t));
    }
    void error(const QString& t) override {
        ++failures, std::printf("ERR %s\n", qUtf8Printable(t));
    }
    bool confirm(const QString&) override { return false; }
    int failures = 0;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Clock1 clock;
    CountingPrompter prompter;
    TForm1 form({app.arguments().value(1), &clock, &prompter});
    // The start is acknowledged once its usage-log row is written, after the file's check.
    while (form.startPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (prompter.failures) return 1;
    std::printf("START\n");
    std::fflush(stdout);
    const DataPage& ui = form.dataPage();
    QueryResult& history = form.store()->history();
    history.reopenIfStale();  // the worker never shows the history page
    QDate day =
        history.rowCount() > 0
            ? QDate::fromString(history.text(history.rowCount() - 1, QStringLiteral("rcd_date")),
                                "yyyy/MM/dd")
                  .addDays(1)
            : QDate(2000, 1, 1);
    const bool oneDay = app.arguments().contains(QStringLiteral("--one-day"));
    bool dayReported = false;
    for (int op = 0;; ++op) {
        if (oneDay && dayReported) return QApplication::exec();
        const int before = prompter.failures;
        if (ui.btnNextChallenge->isEnabled()) {
            ui.btnNextChallenge->click();
            if (prompter.failures == before)
                std::printf(
                    "OK next %s\n",
                    qPrintable(form.store()->profile().currentText(QStringLiteral("cha_count"))));
        } else if (op % 7 == 3 && !oneDay) {
            ui.btnPinfoUpdate->click();
            const QString stride = QString::number(65 + op % 10);
            ui.dbePace->setText(stride);
            ui.btnPinfoRegi->click();
            if (prompter.failures == before) std::printf("OK profile %s\n", qPrintable(stride));
        } else {
            const int steps = 150000 + op % 1000;
            registerDay(form, day, QString::number(steps), QStringLiteral("64.5"),
                        QStringLiteral("19.5"), QStringLiteral("day %1").arg(op));
            if (prompter.failures == before) {
                std::printf("OK day %s %d\n", qPrintable(day.toString("yyyyMMdd")), steps);
                dayReported = true;
            }
            day = day.addDays(1);
        }
        std::fflush(stdout);
    }
}
