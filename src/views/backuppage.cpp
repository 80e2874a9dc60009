/*
 * Lays out the backup page at fixed pixel positions and fills it from a list of backup entries.
 * buildBackupPage makes the widgets and returns their pointers in a BackupPage, which the other
 * functions take to find them, so it has to run first. showBackups rewrites the table and hides
 * each backup's path in the first cell of its row, and selectedBackup reads it back from there.
 * The page object owns the widgets through Qt's parent links; BackupPage only points at them and
 * must not be used after the page is gone.
 */
#include "views/backuppage.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "views/controls.h"
#include "views/fitting.h"

namespace {
// The explicit show() matters when the page is already visible: Qt leaves a child added to a
// visible parent hidden until it is shown.
QLabel* label(QWidget* parent, const QString& text, QRect place, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setFont(pixelFont(16, bold));
    l->setGeometry(place);
    l->show();
    return l;
}

// Callers pass only the horizontal alignment. The flags leave out ItemIsEditable, so the cell can
// be selected but not typed into.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}
}  // namespace

// From 1,048,576 bytes up the size is in MB with one decimal, so 1,572,864 gives "1.5 MB";
// anything smaller is in whole KB.
QString sizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024)
        return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) +
               QStringLiteral(" MB");
    // Rounds up, so a file of 1 byte shows "1 KB" and only an empty one "0 KB". One byte short of
    // a megabyte shows "1024 KB".
    return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

BackupPage buildBackupPage(QWidget* page) {
    BackupPage p;
    label(page, QStringLiteral("バックアップ"), {16, 8, 300, 28}, true);
    p.folder = label(page, QString(), {16, 40, 972, 24});
    p.folder->setObjectName(QStringLiteral("lblBackupFolder"));
    p.folder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    p.list = new QTableWidget(0, 7, page);
    p.list->setObjectName(QStringLiteral("dbgBackups"));
    p.list->setGeometry(16, 70, 972, 420);
    // Column widths are held by the header view, so it has to be replaced before the widths are
    // set below.
    p.list->setHorizontalHeader(new WholeTitleHeader(p.list));
    p.list->setHorizontalHeaderLabels({QStringLiteral("日時"), QStringLiteral("種類"),
                                       QStringLiteral("記録数"), QStringLiteral("最終記録日"),
                                       QStringLiteral("挑戦回数"), QStringLiteral("サイズ"),
                                       QStringLiteral("確認")});
    // One width per column, in the order of the titles; the 7 in the constructor and in the loop
    // must change with them. They add up to 950 of the table's 972 pixels, which leaves 22 for the
    // frame and a scroll bar.
    const int widths[] = {190, 80, 110, 130, 100, 110, 230};
    for (int c = 0; c < 7; ++c) p.list->setColumnWidth(c, widths[c]);
    p.list->verticalHeader()->hide();
    p.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.list->setSelectionMode(QAbstractItemView::SingleSelection);
    p.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.list->setWordWrap(false);
    // setItemDelegate does not take ownership; the table frees the delegate because it is its
    // parent.
    p.list->setItemDelegate(new WholeTextDelegate(p.list));
    p.list->show();

    p.backupNow = namedButton(page, QStringLiteral("btnBackupNow"),
                              QStringLiteral("今すぐバックアップ(&B)"), {16, 502, 220, 36});
    p.restore = namedButton(page, QStringLiteral("btnRestore"), QStringLiteral("復元…(&R)"),
                            {252, 502, 160, 36});
    p.deleteBackup = namedButton(page, QStringLiteral("btnDeleteBackup"),
                                 QStringLiteral("削除…(&D)"), {428, 502, 160, 36});
    p.import = namedButton(page, QStringLiteral("btnImport"), QStringLiteral("取り込み…(&I)"),
                           {668, 502, 200, 36});
    // Beside the page's exit button, out of the way of the backups' own buttons.
    p.undo = namedButton(page, QStringLiteral("btnManageUndo"), QStringLiteral("元に戻す"),
                         {675, 5, 86, 26});
    p.redo = namedButton(page, QStringLiteral("btnManageRedo"), QStringLiteral("やり直す"),
                         {765, 5, 86, 26});
    // Both start disabled, and setButtonsEnabled leaves them out, so whoever keeps the undo state
    // has to switch them.
    for (QPushButton* button : {p.undo, p.redo}) button->setEnabled(false);
    auto* note = label(page, {}, {16, 548, 972, 48});
    note->setObjectName(QStringLiteral("lblBackupNote"));
    note->setText(QStringLiteral(
        "起動した日の最初の起動で、その時点の写しを自動で作ります。自動の写しは7日分・4週分・"
        "12か月分を残します。\n「復元…」は一覧で選んだ写しを、何も選んでいなければ選んだ"
        "ファイルを、今のデータの写しを作ってから元に戻します。"));
    note->setWordWrap(false);
    note->setFont(pixelFont(14, false));
    p.status = label(page, QString(), {16, 604, 972, 56});
    p.status->setObjectName(QStringLiteral("lblBackupStatus"));
    p.status->setWordWrap(true);
    p.status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return p;
}

void showBackups(const BackupPage& page, const QString& folder,
                 const std::vector<backups::Entry>& entries, const QDateTime& now) {
    page.folder->setText(QStringLiteral("保存先: ") + QDir::toNativeSeparators(folder));
    QTableWidget* table = page.list;
    // Also drops the selection and the old cells. Without it, a row whose entry has no summary
    // would keep the figures of the backup listed there before.
    table->clearContents();
    table->setRowCount(static_cast<int>(entries.size()));
    const Qt::Alignment centre = Qt::AlignHCenter, right = Qt::AlignRight;
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const backups::Entry& e = entries[static_cast<std::size_t>(row)];
        auto* when = cell(e.takenAt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), centre);
        // selectedBackup reads the path from this role in column 0, so the two must change
        // together.
        when->setData(Qt::UserRole, e.path);
        when->setToolTip(QDir::toNativeSeparators(e.path));
        table->setItem(row, 0, when);
        auto* kind = cell(backups::kindText(e.kind), centre);
        // Strictly later: with now at 10:00:00, a copy of 10:00:01 is marked and one of 10:00:00
        // is not.
        if (e.takenAt > now) {
            kind->setText(kind->text() + QStringLiteral(" (時計より後)"));
            kind->setToolTip(
                QStringLiteral("コンピューターの時計より後の日時のため、自動では削除しません。時計"
                               "を確かめてください"));
        }
        table->setItem(row, 1, kind);
        // An entry without a summary leaves columns 2 to 4 with no item at all.
        if (e.summary) {
            table->setItem(row, 2, cell(QString::number(e.summary->records), right));
            table->setItem(row, 3, cell(e.summary->lastDay, centre));
            table->setItem(row, 4, cell(QString::number(e.summary->challenge), right));
        }
        table->setItem(row, 5, cell(sizeText(e.bytes), right));
        // A missing summary is tested first, so such an entry reads as unreadable whatever its
        // verified flag says.
        auto* check = cell(!e.summary   ? QStringLiteral("読めません")
                           : e.verified ? QStringLiteral("確認済み")
                                        : QStringLiteral("未確認"),
                           centre);
        if (!e.problem.isEmpty()) check->setToolTip(e.problem);
        table->setItem(row, 6, check);
    }
}

void showBackupStatus(const BackupPage& page, const QString& text, bool failure) {
    page.status->setText(text);
    QPalette palette = page.status->palette();
    // Black is set explicitly on success, or the red of an earlier failure would stay.
    palette.setColor(QPalette::WindowText, failure ? QColor(Qt::red) : QColor(Qt::black));
    page.status->setPalette(palette);
}

QString selectedBackup(const BackupPage& page) {
    const QList<QTableWidgetItem*> chosen = page.list->selectedItems();
    if (chosen.isEmpty()) return {};
    // The first selected item may lie in any column, so only its row is used and the path is taken
    // from column 0.
    const QTableWidgetItem* first = page.list->item(chosen.first()->row(), 0);
    return first ? first->data(Qt::UserRole).toString() : QString();
}

void BackupPage::setButtonsEnabled(bool enabled) const {
    for (QPushButton* button : {backupNow, restore, deleteBackup, import})
        button->setEnabled(enabled);
}
