/*
 * Gives every change of the records its undo. Each function here first gets the store's row
 * change, then pushes a command holding the rows from before and after, so a write that throws
 * leaves the history as it was. Undoing and redoing put those kept rows back through the store and
 * never compute the change again. The import differs: its rows come in already written. The
 * commands keep a reference to the store, which must therefore outlive them.
 */
#include "commands/recordcommands.h"

#include "commands/commandhistory.h"
#include "store/recordstore.h"

namespace {
// A day's row: the one before the registration, and the one it wrote.
class DayRecordCommand final : public RecordCommand {
  public:
    DayRecordCommand(RecordStore& store, int dateKey, RowChange rows)
        : RecordCommand({}),
          store_(store),
          day_(RecordStore::dayOf(rows)),
          dateKey_(dateKey),
          rows_(std::move(rows)) {
        // Set here and not through the base constructor, because the text needs day_, which is
        // initialized after the base. Without a day the date part is empty.
        setText(QStringLiteral("%1の歩行データの登録")
                    .arg(day_ ? day_->toString(QStringLiteral("yyyy/MM/dd")) : QString()));
    }
    std::optional<QDate> day() const override { return day_; }
    // The row is passed on without being unwrapped, since a day registered for the first time has
    // none before it.
    void putBefore() override { store_.putWalkRow(dateKey_, rows_.before); }
    void putAfter() override { store_.putWalkRow(dateKey_, rows_.after); }

  private:
    RecordStore& store_;
    // Must stay declared above rows_: members are initialized in this order, and day_ is read from
    // the parameter that rows_ then moves from.
    std::optional<QDate> day_;
    int dateKey_;
    RowChange rows_;
};

// The profile row: its values, or its challenge.
class ProfileRowCommand final : public RecordCommand {
  public:
    ProfileRowCommand(RecordStore& store, const QString& text, RowChange rows,
                      QString undoQuestion = {})
        : RecordCommand(text),
          store_(store),
          rows_(std::move(rows)),
          undoQuestion_(std::move(undoQuestion)) {}
    QString undoQuestion() const override { return undoQuestion_; }
    // Unlike a day's row, the profile row is unwrapped without a check, so a change given to this
    // command must hold a row on both sides.
    void putBefore() override { store_.putProfileRow(*rows_.before); }
    void putAfter() override { store_.putProfileRow(*rows_.after); }

  private:
    RecordStore& store_;
    RowChange rows_;
    QString undoQuestion_;
};

// An import's days: every row before it, and every row it wrote.
class ImportCommand final : public RecordCommand {
  public:
    ImportCommand(RecordStore& store, std::vector<DayRows> rows, qint64 added, qint64 changed)
        : RecordCommand(
              QStringLiteral("取り込み (新規 %1 日、変更 %2 日)").arg(added).arg(changed)),
          store_(store),
          rows_(std::move(rows)) {}
    QString undoQuestion() const override {
        // Built on text(), so the question repeats the counts of the import, such as 新規 3 日、変更 2
        // 日.
        return QStringLiteral("%1を元に戻し、取り込む前の記録に戻しますか？").arg(text());
    }
    void putBefore() override { store_.putWalkRows(rows_, RecordStore::Side::Before); }
    void putAfter() override { store_.putWalkRows(rows_, RecordStore::Side::After); }

  private:
    RecordStore& store_;
    std::vector<DayRows> rows_;
};
}  // namespace

namespace commands {
void registerDay(CommandHistory& history, RecordStore& store, const WalkRecordChange& change,
                 std::optional<int> strideUsed) {
    RowChange rows = store.writeWalkRecord(change, strideUsed);
    history.push(std::make_unique<DayRecordCommand>(store, change.record.dateInt, std::move(rows)));
}

void saveProfile(CommandHistory& history, RecordStore& store, const ProfileWrite& profile) {
    RowChange rows = store.saveProfile(profile);
    history.push(std::make_unique<ProfileRowCommand>(store, QStringLiteral("基礎データの登録"),
                                                     std::move(rows)));
}

void startNextChallenge(CommandHistory& history, RecordStore& store, int nextChallenge) {
    RowChange rows = store.setChallengeCount(nextChallenge);
    // With nextChallenge 3 the question speaks of cancelling the 3rd challenge and going back to
    // the 2nd.
    history.push(std::make_unique<ProfileRowCommand>(
        store, QStringLiteral("%1回目の挑戦の開始").arg(nextChallenge), std::move(rows),
        QStringLiteral("%1回目の挑戦の開始を取り消して、%2回目の挑戦に戻しますか？")
            .arg(nextChallenge)
            .arg(nextChallenge - 1)));
}
}  // namespace commands

namespace commands {
void importedDays(CommandHistory& history, RecordStore& store, std::vector<DayRows> rows,
                  qint64 added, qint64 changed) {
    // Comes before the empty check, so the store makes its announcement even for an import that
    // changed no day.
    store.announceManyDays();
    if (rows.empty()) return;  // nothing was written: nothing to undo
    history.push(std::make_unique<ImportCommand>(store, std::move(rows), added, changed));
}
}  // namespace commands
