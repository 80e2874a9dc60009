#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTabWidget>
#include <QUrl>
#include <memory>
#include <optional>

#include "support/fixtures.h"
#include "ui/datamanagement/importpreview.h"
#include "ui/window/tform1.h"

// Registers a day as a user does: picks it on the calendar (a click), fills the four boxes and
// presses the register button. The tests, the crash worker and the benchmark share it.
void registerDay(TForm1& form, const QDate& day, const QString& steps,
                 const QString& weight = QStringLiteral("65"),
                 const QString& bfp = QStringLiteral("20"), const QString& memo = {});
// The same on the day already selected.
void registerSelectedDay(TForm1& form, const QString& steps,
                         const QString& weight = QStringLiteral("65"),
                         const QString& bfp = QStringLiteral("20"), const QString& memo = {});

// The real window over a fresh copy of the shipped database in a temporary folder, with a fixed
// clock, a prompter that records what it was asked to show, and a save dialog and browser that
// the test answers. Nothing runs until start().
class TestWindow {
  public:
    // Arranges the database first: statements separated by ";" (none inside their texts).
    explicit TestWindow(const QDateTime& now, const QString& arrangeSql = {});
    virtual ~TestWindow() = default;

    // A new window over the folder; a window still open ends first, without its exit button.
    TForm1& start();
    const DataPage& ui() const { return form->dataPage(); }
    // A control by name. Grids and charts are made when their page first comes on view, so
    // one not made yet is looked for as a user would: each page in turn, then back.
    template <typename T>
    T* find(const char* name) const {
        const QString objectName = QString::fromLatin1(name);
        if (T* found = form->findChild<T*>(objectName)) return found;
        QTabWidget* tabs = form->pages();
        const int shown = tabs->currentIndex();
        T* found = nullptr;
        for (int i = 0; i < tabs->count() && !found; ++i) {
            tabs->setCurrentIndex(i);
            found = form->findChild<T*>(objectName);
        }
        tabs->setCurrentIndex(shown);
        return found;
    }
    QString db() const { return folder.databasePath(); }
    // As a click on a page's tab: the page named, or the one holding the widget.
    void showPage(const char* pageName);
    void showPageOf(QWidget* widget);
    // As a click on the calendar.
    void selectDay(const QDate& day);
    void registerDay(const QString& steps, const QString& weight = QStringLiteral("65"),
                     const QString& bfp = QStringLiteral("20"), const QString& memo = {});
    void registerDay(const QDate& day, const QString& steps,
                     const QString& weight = QStringLiteral("65"),
                     const QString& bfp = QStringLiteral("20"), const QString& memo = {});
    // As a user imports: 取り込み… on データ管理 with the file chosen; the preview it opened, or
    // null when none opened (the prompter then holds why).
    ImportPreview* openImportPreview(const QString& file);
    // The given columns of every stored record, oldest day first.
    QStringList records(
        const QString& columns = QStringLiteral("rcd_dateInt||'|'||rcd_footstep")) const;

    TestFolder folder;
    FakeClock clock;
    RecordingPrompter prompter;
    std::optional<QString> exportPath;   // the save dialog's answer; nothing: cancelled
    bool realExportDialog = false;       // the program's own save dialog instead
    QStringList offeredNames;            // the names the save dialog was offered
    QList<QUrl> opened;                  // addresses handed to the browser
    std::optional<QString> homePage;     // the guide's address; nothing: the build's
    std::optional<QString> restorePath;  // the restore dialog's answer; nothing: cancelled
    std::optional<QString> importPath;   // the import dialog's answer; nothing: cancelled
    std::optional<QString> reportPath;   // the health report's save dialog's answer
    QStringList offeredReportNames;      // the paths that save dialog was offered
    std::optional<QString> printTo;      // the print dialog's answer: print to this PDF file
    std::optional<QString> imagePath;    // the map picture's save dialog's answer
    QStringList offeredImageNames;       // the names that dialog was offered
    // An import's and a restore's work ends before the click returns; false: on its own thread.
    bool workInForeground = true;
    std::unique_ptr<TForm1> form;
};
