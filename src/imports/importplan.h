#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "core/records.h"
#include "imports/importsources.h"

// What an import will do with each day it brings, decided before anything is written, by the
// same rules as the register button.
namespace imports {

enum class Outcome {
    New,
    Changed,
    Unchanged,
    Kept,  // a stored day whose values differ from the file's and stay, without 上書き
    SkippedFinished,
    SkippedFuture,
    SkippedMissing,
    SkippedInvalid,
    SkippedReplaced,  // a row whose day a later row of the file gives again
};
inline constexpr std::array kOutcomes = {Outcome::New,
                                         Outcome::Changed,
                                         Outcome::Unchanged,
                                         Outcome::Kept,
                                         Outcome::SkippedFinished,
                                         Outcome::SkippedFuture,
                                         Outcome::SkippedMissing,
                                         Outcome::SkippedInvalid,
                                         Outcome::SkippedReplaced};
// "new", "changed", ... as the command line prints them.
QString outcomeKey(Outcome outcome);
// 新規, 変更, ... as the preview shows them.
QString outcomeText(Outcome outcome);

struct PlannedDay {
    QDate day;  // invalid for a row without a readable date
    Outcome outcome = Outcome::SkippedInvalid;
    QString detail;  // the values, old → new, or why the day is skipped
    std::optional<WalkRecordChange> write;
    // A new day without a value the profile records: it stays empty.
    bool lacksWeight = false;
    bool lacksBfp = false;
};

struct ImportPlan {
    std::vector<PlannedDay> days;
    QStringList notes;
    // Rows counted but not listed: beyond the reasons a source keeps of one kind.
    std::map<Outcome, qint64> unlisted;
    qint64 count(Outcome outcome) const;
    bool hasWrites() const;
    std::vector<WalkRecordChange> writes() const;
};

// Decides each day: a day after today, a day of a finished challenge (locked), a value no person
// has (plausibility.h: the whole day is skipped, its row being misread), a value that
// does not convert or cannot be stored, and a new day without steps are skipped. A new day
// takes the file's values; a value the profile records but the file lacks stays empty, as when
// the day is registered with that box unticked. A stored day of the current challenge takes the
// file's values where its own are empty (filling); a stored value that differs is replaced only
// with overwrite, else kept (Kept when nothing else changes). Days are registered as the
// register button would, with the source's registration time where it has one (the program's
// own export) and now otherwise. The notes name the profile values the computed values use.
ImportPlan planImport(const SourceRead& source, const std::map<int, StoredDay>& stored,
                      const Profile& profile, const QDate& today, const QDateTime& now,
                      bool overwrite);

}  // namespace imports
