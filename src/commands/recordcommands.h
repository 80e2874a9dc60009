#pragma once

#include <optional>
#include <vector>

#include "core/records.h"
#include "store/recordchange.h"

class CommandHistory;
class RecordStore;

// The user's changes of the records, each one command: the window's handler and any other caller
// run the same function, which writes the change in one transaction (throwing AppError with
// nothing written) and keeps it in the history so that it can be undone.
namespace commands {
// A day's record added or replacing its day's; undone, the day's row as it was, or none.
// strideUsed: the stride the registration computed with (see RecordChange).
void registerDay(CommandHistory& history, RecordStore& store, const WalkRecordChange& change,
                 std::optional<int> strideUsed = std::nullopt);
// The profile saved; undone, the profile row as it was.
void saveProfile(CommandHistory& history, RecordStore& store, const ProfileWrite& profile);
// The next challenge begun; its undo asks first, and goes back to the challenge before.
void startNextChallenge(CommandHistory& history, RecordStore& store, int nextChallenge);
// An import's days, stored already (its work runs away from the window on a connection of its
// own): said by the store, and kept to be undone, asking first, as one change.
void importedDays(CommandHistory& history, RecordStore& store, std::vector<DayRows> rows,
                  qint64 added, qint64 changed);
}  // namespace commands
