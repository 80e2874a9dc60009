#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

inline const QString kAppTitle = QStringLiteral("Zeltamora 1.0");

// The message box (validation) and the error box (failures), injected so tests record the
// calls instead of showing modal dialogs.
class Prompter {
  public:
    virtual ~Prompter() = default;
    virtual void message(const QString& text) = 0;
    // Shows the failure's message with a full stop appended where it needs one.
    virtual void error(const QString& text) = 0;
    // A question with はい and いいえ; true for はい.
    virtual bool confirm(const QString& text) = 0;
};

// The error box's words for a failure: an AppError's message, or the words for no memory or an
// unexpected failure. Other exceptions pass on.
QString failureText(const std::exception_ptr& failure);
// Runs a handler's body; a failure ends it and is shown in the error box.
void runGuarded(Prompter& prompter, const std::function<void()>& body);

// A full stop is appended unless the message's last character sorts at or below ".".
QString errorBoxText(const QString& message);

// A wait cursor while it lives: work on the window's thread that takes a moment (a copy, a
// report's pages).
struct BusyCursor {
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

class DialogPrompter final : public Prompter {
  public:
    explicit DialogPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;

  private:
    QWidget* parent_;
};

// Makes a message box as wide as its longest line that names a file's path needs, so the path is
// not broken inside (a box is never wider than Qt lets it be on its screen).
class QMessageBox;
void keepPathsWhole(QMessageBox& box);

// The CSV export's save dialog: CSV first, the type chosen giving a typed name its extension,
// the earlier export's name where it was, else the export's name among the user's documents.
void setUpExportDialog(QFileDialog& dialog, const QString& lastName);

// Shows a file dialog set up by the caller; the file chosen, or nothing when cancelled.
std::optional<QString> chosenFile(QFileDialog& dialog);
