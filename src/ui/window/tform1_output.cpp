// The output handlers of the main window: the CSV export, the walk report and the health report.
#include "core/apperror.h"
#include "core/clock.h"
#include "store/recordstore.h"
#include "ui/healthreport/healthreportdialog.h"
#include "ui/window/prompter.h"
#include "ui/window/tform1.h"
#include "views/csvexport.h"
#include "views/reportwindow.h"

// Built afresh on each call, with the folder taken from reportFolder() so that its fallback
// applies here too. It dereferences store_, which is why the click handlers here call
// requireDatabase() before using it.
QStringList TForm1::programFiles() const {
    return csv::programFiles(store_->database().filePath(), reportFolder());
}

// An empty report folder setting falls back to the database's folder.
QString TForm1::reportFolder() const {
    return services_.reportFolder.isEmpty() ? services_.databaseFolder : services_.reportFolder;
}

void TForm1::Button11Click() {
    guarded([this] {
        requireDatabase();
        // The first export of a run is offered a name of today, as the reports are.
        const QString offered =
            !lastExportName_.isEmpty()
                ? lastExportName_
                : QStringLiteral("歩行記録_%1.csv")
                      .arg(services_.clock->now().date().toString(QStringLiteral("yyyyMMdd")));
        // No path means that nothing was chosen: the handler ends quietly and the name offered
        // next time stays as it was.
        const std::optional<QString> path = services_.chooseExportFile(offered);
        if (!path) return;
        // Kept before the check below, so even a refused path is what the next export offers.
        lastExportName_ = *path;
        // Checked before the export starts, so a refused target is never written to.
        if (const auto problem = csv::exportTargetProblem(*path, programFiles()))
            throw AppError(*problem);
        store_->history().reopenIfStale();
        const csv::ExportOutcome outcome = csv::exportWalkRecords(*store_, *path);
        if (!outcome.written) throw AppError(outcome.error);
        if (outcome.replacedCharacters > 0)
            services_.prompter->message(
                QStringLiteral(
                    "シフトJISで表せない文字が %1 文字あったため、「?」に置き換えて出力しました。"
                    "登録されているデータは変わりません。")
                    .arg(outcome.replacedCharacters));
    });
}

// Gives nothing both when no file was chosen and when the file is refused. A refusal is already
// shown here through the prompter, not thrown as in Button11Click, so the caller has no error left
// to report.
std::optional<QString> TForm1::chooseMapImage() {
    const QString suggested =
        QStringLiteral("経路地図_%1.png")
            .arg(services_.clock->now().date().toString(QStringLiteral("yyyyMMdd")));
    const std::optional<QString> path = services_.chooseImageFile(suggested);
    if (!path) return std::nullopt;
    if (const auto problem = csv::exportTargetProblem(*path, programFiles())) {
        services_.prompter->error(*problem);
        return std::nullopt;
    }
    return path;
}

void TForm1::Button12Click() {
    guarded([this] {
        requireDatabase();
        store_->history().reopenIfStale();
        report_->open(this, reportFolder(), store_->history(),
                      [this](const QString& message) { services_.prompter->error(message); });
    });
}

void TForm1::healthReportClicked() {
    guarded([this] {
        requireDatabase();
        auto* dialog = new HealthReportDialog(
            {store_.get(), services_.clock, services_.prompter, programFiles(),
             services_.chooseReportFile, services_.setUpPrinter},
            this);
        // open() returns at once, so the dialog outlives this handler and deletes itself when
        // closed. It holds the store by plain pointer, so the store must stay alive as long as the
        // dialog does.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}
