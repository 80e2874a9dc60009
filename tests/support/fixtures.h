#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "core/clock.h"
#include "core/records.h"
#include "ui/window/prompter.h"

// How long a test waits for something that only ends early: what the work needs on a machine
// ten times slower than the development one, busy with other work. A wait never decides a test.
inline constexpr int kPatientMs = 600000;
// Tokyo's time zone as TZ: the POSIX form, which both glibc and Windows' C runtime read.
inline constexpr char kTokyoZone[] = "JST-9";
// The platform plugin a child window program of a test starts with: none is drawn on Linux;
// under Wine the windows plugin draws on the run's own X display.
#ifdef _WIN32
inline constexpr char kChildPlatform[] = "windows";
#else
inline constexpr char kChildPlatform[] = "offscreen";
#endif

// A temporary folder holding a fresh copy of the shipped database.
class TestFolder {
  public:
    TestFolder();
    QString path() const { return dir_.path(); }
    QString databasePath() const;

  private:
    QTemporaryDir dir_;
};

class FakeClock final : public Clock {
  public:
    explicit FakeClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }
    void advanceSeconds(qint64 s) { now_ = now_.addSecs(s); }

  private:
    QDateTime now_;
};

class RecordingPrompter final : public Prompter {
  public:
    void message(const QString& text) override { messages << text; }
    void error(const QString& text) override { errors << errorBoxText(text); }
    bool confirm(const QString& text) override {
        questions << text;
        return answer;
    }
    QStringList messages;
    QStringList errors;
    QStringList questions;
    bool answer = true;  // the answer to every question
};

// A file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
// The permission bits of a file or folder itself (a link is not followed); -1 when missing.
int fileMode(const QString& path);
// Compares a file's permission bits. Windows has none of these: a file there is private by
// being in the user's profile folder, which the system keeps to its user, so nothing compares.
#ifdef _WIN32
#define COMPARE_MODE(path, mode) \
    do {                         \
    } while (false)
#else
#define COMPARE_MODE(path, mode) QCOMPARE(fileMode(path), mode)
#endif

// Overwrites the start of the root page of a table or index, as a failing disk might: only
// reading that table or index, or SQLite's check of every page, finds it.
void damageRootPage(const QString& databasePath, const QString& tableOrIndex);

// Runs one SQL statement on a database file outside the program, for arranging fixtures and
// checking what was stored. Returns the first column of every row as text.
QStringList sqlOn(const QString& databasePath, const QString& statement);

// Every row of a result as its texts joined by "|", in its order.
class QueryResult;
QStringList resultRows(const QueryResult& result);
// Every field of every row of one of our tables, each value with its storage type, with its
// rowid, in rowid order: a row put back must compare equal to the one it replaced.
QStringList storedRows(const QString& databasePath, const char* table);

// An INSERT of `count` days of challenge 1 from 2009-01-01 + first on, every field filled; the
// memo's "%1" becomes the day's number.
QString insertDays(int first, int count, const QString& memo = QStringLiteral("散歩 %1"));

// A day of challenge 1 as registration stores it: 70 cm a step (10,000 steps are 7 km), a target
// of 8,000 steps; weight, BMI and body fat as texts, none when null.
WalkRecordWrite walkDay(const QDate& date, int steps, const char* weight = nullptr,
                        const char* bmi = nullptr, const char* bfp = nullptr,
                        const QString& memo = {});

// A poppler tool (pdftotext, pdfinfo, pdffonts, pdfimages) run on the machine's own system, and
// what it printed: under Wine, the build machine's tool through Wine's start /unix, each file
// named as that system names it. Empty when the tool is not installed (popplerHas says).
QString popplerSays(const QString& tool, const QStringList& arguments);
bool popplerHas(const QString& tool);

// A PDF file's text as pdftotext reads it (UTF-8), and the same without blanks: the spacing is
// the reader's guess. Empty when pdftotext is not installed.
QString pdfText(const QString& path);
QString withoutBlanks(QString text);
