#pragma once

#include <QString>
#include <vector>

#include "store/backups.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// The data-management page: the backups in the folder beside the database, newest first, and
// the buttons that make one now, restore one and delete one.
struct BackupPage {
    QTableWidget* list = nullptr;  // dbgBackups
    QPushButton* backupNow = nullptr;
    QPushButton* restore = nullptr;
    QPushButton* deleteBackup = nullptr;
    QPushButton* import = nullptr;
    // The last change undone and done again, an import's too (as on the data-entry page).
    QPushButton* undo = nullptr;
    QPushButton* redo = nullptr;
    QLabel* folder = nullptr;
    QLabel* status = nullptr;
    // The buttons, disabled together while a restore works.
    void setButtonsEnabled(bool enabled) const;
};

// Builds the page's controls (shown with the page, also when it is already on view).
BackupPage buildBackupPage(QWidget* page);
// A copy dated after now (a clock set back) is marked as kept whatever its age.
void showBackups(const BackupPage& page, const QString& folder,
                 const std::vector<backups::Entry>& entries, const QDateTime& now);
// The last backup's or restore's result under the list; a failure in red.
void showBackupStatus(const BackupPage& page, const QString& text, bool failure);
// The path of the backup selected in the list; empty when none is.
QString selectedBackup(const BackupPage& page);
// "15.1 MB", "812 KB": a size as the list shows it.
QString sizeText(qint64 bytes);
