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
        setText(QStringLiteral("%1の歩行データの登録")
                    .arg(day_ ? day_->toString(QStringLiteral("yyyy/MM/dd")) : QString()));
    }
    std::optional<QDate> day() const override { return day_; }
    void putBefore() override { store_.putWalkRow(dateKey_, rows_.before); }
    void putAfter() override { store_.putWalkRow(dateKey_, rows_.after); }

  private:
    RecordStore& store_;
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
    void putBefore() override { store_.putProfileRow(*rows_.before); }
    void putAfter() override { store_.putProfileRow(*rows_.after); }

  private:
    RecordStore& store_;
    RowChange rows_;
    QString undoQuestion_;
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
    history.push(std::make_unique<ProfileRowCommand>(
        store, QStringLiteral("%1回目の挑戦の開始").arg(nextChallenge), std::move(rows),
        QStringLiteral("%1回目の挑戦の開始を取り消して、%2回目の挑戦に戻しますか？")
            .arg(nextChallenge)
            .arg(nextChallenge - 1)));
}
}  // namespace commands
