// The output handlers of the main window: the CSV export and the walk report.
#include "app/prompter.h"
#include "app/tform1.h"
#include "store/apperror.h"
#include "store/recordstore.h"
#include "views/csvexport.h"
#include "views/reportwindow.h"

void TForm1::Button11Click() {
    guarded([this] {
        if (!store_) return;
        const std::optional<QString> path = services_.chooseExportFile(lastExportName_);
        if (!path) return;
        // Remembered before the write, so after a failed export the dialog still offers the same
        // file.
        lastExportName_ = *path;
        const csv::ExportOutcome outcome = csv::exportWalkRecords(store_->qryqvrecordSort(), *path);
        // A failed export comes back as a value, not as an exception; throwing its text sends it
        // to guarded's error box.
        if (!outcome.written) throw AppError(outcome.error);
        if (outcome.replacedCharacters > 0)
            services_.prompter->message(
                QStringLiteral("シフトJISで表せない文字が %1 文字あったため、「?」に置き換えて出力しました。"
                               "登録されているデータは変わりません。")
                    .arg(outcome.replacedCharacters));
    });
}

void TForm1::Button12Click() {
    guarded([this] {
        if (!store_) return;
        // The report is given the same sorted query as the CSV export.
        report_->open(this, services_.databaseFolder, store_->qryqvrecordSort());
    });
}
