// Takes a screenshot of every page of the real window over a sample of a few months: a first
// challenge walked to the goal, then, through the window, the next challenge started and 17 days
// of it registered, which brings the walker just short of 大井川焼津藤枝スマートIC.
// Run under a display (Xvfb): screenshots SHIPPED_DB OUT_FOLDER
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "core/clock.h"
#include "store/recordstore.h"
#include "ui/window/prompter.h"
#include "ui/window/tform1.h"
#include "views/fitting.h"
#include "walk/computations.h"
#include "walk/dates.h"

namespace {
class FixedClock final : public Clock {
  public:
    QDateTime now() const override { return QDateTime(QDate(2009, 10, 20), QTime(20, 15, 0)); }
};

class StderrPrompter final : public Prompter {
  public:
    void message(const QString& text) override { qWarning("%s", qPrintable(text)); }
    void error(const QString& text) override { qWarning("%s", qPrintable(errorBoxText(text))); }
    bool confirm(const QString&) override { return true; }
};

// The first challenge, day by day until the goal is reached.
void fillSample(const QString& folder) {
    RecordStore store(folder);
    QRandomGenerator random(20090701);
    const QDate first(2009, 7, 1);
    qint64 walked = 0;
    for (int i = 0; walked < 765714; ++i) {
        const QDate day = first.addDays(i);
        WalkRecordWrite r;
        r.chaCount = 1;
        r.date = day;
        r.dateInt = CalcDateInt(DateText(day));
        r.youbi = WeekdayText(day);
        r.ym = YearMonthText(DateText(day));
        r.footstep = 6000 + static_cast<int>(random.bounded(9000));
        r.targetFootstep = 8000;
        r.footstepRate = walkcalc::footstepRate(Steps(r.footstep), StepTarget(8000)).value;
        r.pace = 70;
        r.km = walkcalc::distanceKm(Steps(r.footstep), Stride(70)).value;
        r.heigh = Decimal4::fromInteger(170);
        r.age = 39;
        r.diary = i % 9 == 0 ? QStringLiteral("朝 散歩、公園まで。帰りに図書館へ寄って本を返した")
                             : QString();
        r.registeredAt = QDateTime(day, QTime(21, 0, 0));
        if (i % 5 != 4) {
            r.weight = Decimal4::fromCount(650000 - i * 300);
            r.bmi = walkcalc::bmi(Kilograms(*r.weight), Centimetres(r.heigh)).value;
            r.bfp = Decimal4::fromCount(220000 - i * 200);
        }
        store.insertWalkRecord(r);
        walked += r.footstep;
    }
}

void save(TForm1& form, int page, const QString& folder, const QString& name) {
    form.pages()->setCurrentIndex(page);
    for (int n = 0; n < 5; ++n) QApplication::processEvents();
    form.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(windowFont());
    const QStringList args = app.arguments();
    if (args.size() != 3) qFatal("usage: screenshots SHIPPED_DB OUT_FOLDER");
    FixedClock clock;
    StderrPrompter prompter;
    QDir().mkpath(args[2]);
    auto freshCopy = [&](const QTemporaryDir& dir) {
        QFile::copy(args[1], dir.filePath(QStringLiteral("qvzelta.nx1")));
        QFile::setPermissions(dir.filePath(QStringLiteral("qvzelta.nx1")),
                              QFile::ReadOwner | QFile::WriteOwner);
    };
    {
        // A new user's first start: the profile never saved.
        QTemporaryDir first;
        freshCopy(first);
        TForm1 form(FormServices{first.path(), &clock, &prompter});
        form.show();
        save(form, 0, args[2], QStringLiteral("16-first-start"));
    }
    QTemporaryDir dir;
    freshCopy(dir);
    QFile::copy(QFileInfo(args[1]).dir().filePath(QStringLiteral("WalkRecord.rav")),
                dir.filePath(QStringLiteral("WalkRecord.rav")));
    fillSample(dir.path());
    // A spreadsheet kept by hand to import, a title above its header: stored days it fills or
    // keeps, one of the finished challenge, one after today, a new one without body fat and a
    // row without a date.
    const QString scale = dir.filePath(QStringLiteral("scale.csv"));
    {
        QFile csv(scale);
        csv.open(QIODevice::WriteOnly);
        csv.write(
            "\xEF\xBB\xBF体重と歩数の記録\r\n"
            "年月日,歩数(歩),体重(kg),体脂肪率(%)\r\n"
            "2009/09/01,9000,61kg,19%\r\n2009年10月2日,\"７,０００\",61.4kg,19.6%\r\n"
            "2009/10/03,,61.4,\r\n2009/10/18,15800,61.5,19.5\r\n"
            "2009/10/19,16500,61.2,19.4\r\n2009/10/21,9000,61,19\r\nいつか,1,1,1\r\n");
    }
    FormServices services{dir.path(), &clock, &prompter};
    services.chooseImportFile = [scale] { return std::optional<QString>(scale); };
    services.workInForeground = true;  // each picture after its work has ended
    TForm1 form(services);
    form.show();
    // The sample's walker saved the profile long ago.
    form.dataPage().btnPinfoUpdate->click();
    form.dataPage().btnPinfoRegi->click();
    // At the goal, then the next challenge just started: 765714.2857 steps to go.
    save(form, 0, args[2], QStringLiteral("13-goal-reached"));
    form.dataPage().btnNextChallenge->click();
    save(form, 0, args[2], QStringLiteral("01-data-entry"));
    const DataPage& ui = form.dataPage();
    for (int day = 4; day <= 20; ++day) {
        form.MonthCalendar1Click(QDate(2009, 10, day));
        ui.edtRFootstep->setText(QString::number(14000 + day * 100));
        ui.edtRWeight->setText(QStringLiteral("61.5"));
        ui.edtRBFP->setText(QStringLiteral("19.5"));
        ui.edtRDiary->setText(day % 4 == 0 ? QStringLiteral("川沿いを往復") : QString());
        ui.btnWalkRecord->click();
    }
    // Where the walker is heading after 17 days of the new challenge.
    save(form, 0, args[2], QStringLiteral("17-forecast"));
    const QStringList names = {"01-data-entry-walking",
                               "02-history",
                               "03-route",
                               "04-step-charts",
                               "05-rate-charts",
                               "06-bmi-charts",
                               "07-best",
                               "08-worst",
                               "09-challenges",
                               "10-usage-log",
                               "11-guide",
                               "14-data-management",
                               "24-map"};
    for (int i = 1; i < form.pages()->count(); ++i) {
        if (names.value(i) == u"14-data-management") {
            // The day's copy from the start, and one made by hand.
            form.pages()->setCurrentIndex(i);
            form.findChild<QPushButton*>(QStringLiteral("btnBackupNow"))->click();
        }
        save(form, i, args[2], names.value(i));
    }
    // The guide's sections on the pages beyond its first screen.
    if (auto* bar = form.findChild<QScrollBar*>(QStringLiteral("guideScrollBar"))) {
        bar->setValue(bar->maximum());
        save(form, 10, args[2], QStringLiteral("23-guide-more"));
    }
    // The weights day by day over the last three months, and the weeks' steps.
    form.findChild<QComboBox*>(QStringLiteral("weightChartGrouping"))->setCurrentIndex(2);
    form.findChild<QComboBox*>(QStringLiteral("weightChartPeriod"))->setCurrentIndex(1);
    save(form, 5, args[2], QStringLiteral("18-weight-daily"));
    form.findChild<QComboBox*>(QStringLiteral("footstepChartGrouping"))->setCurrentIndex(1);
    save(form, 3, args[2], QStringLiteral("19-step-charts-weekly"));
    // The import's preview: stored days filled or kept, without 上書き.
    form.findChild<QPushButton*>(QStringLiteral("btnImport"))->click();
    if (auto* preview = form.findChild<QDialog*>(QStringLiteral("ImportPreview"))) {
        for (int n = 0; n < 20; ++n) QApplication::processEvents();
        preview->grab().save(QDir(args[2]).filePath(QStringLiteral("15-import-preview.png")));
        preview->reject();
    }
    form.Button12Click();
    if (auto* preview = form.findChild<QMainWindow*>(QStringLiteral("ReportPreview"))) {
        preview->resize(1004, 703);
        for (int n = 0; n < 20; ++n) QApplication::processEvents();
        preview->grab().save(QDir(args[2]).filePath(QStringLiteral("12-report-preview.png")));
        preview->close();
    }
    // The health report: its dialog on last month, then its first page as the preview shows it.
    form.pages()->setCurrentIndex(1);
    form.findChild<QPushButton*>(QStringLiteral("healthReportButton"))->click();
    if (auto* dialog = form.findChild<QDialog*>(QStringLiteral("healthReportDialog"))) {
        for (int n = 0; n < 5; ++n) QApplication::processEvents();
        dialog->grab().save(QDir(args[2]).filePath(QStringLiteral("20-health-report-dialog.png")));
        dialog->findChild<QPushButton*>(QStringLiteral("healthReportPreview"))->click();
        if (auto* preview = dialog->findChild<QPrintPreviewDialog*>()) {
            preview->resize(780, 1000);
            for (int n = 0; n < 20; ++n) QApplication::processEvents();
            preview->findChild<QPrintPreviewWidget*>()->fitInView();
            for (int n = 0; n < 20; ++n) QApplication::processEvents();
            preview->grab().save(QDir(args[2]).filePath(QStringLiteral("21-health-report.png")));
        }
    }
    return 0;
}
