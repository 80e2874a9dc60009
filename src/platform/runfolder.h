#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;

// One private folder (0700) in the system's temporary folder for everything this run copies of
// the user's data: a reading's snapshot, a journal tried on a copy, a file checked before a
// restore. A lock in it is held while the process lives, and the folder goes when the process
// ends normally. What a killed run leaves, the next run removes: its folder, and the outputs it
// was writing beside their targets (noted before each was made, in its folder and in one of
// the same kind beside the database).
namespace runfolder {

// A run's folder is named so in the temporary folder, and holds its lock under this name.
inline constexpr auto kFolderPrefix = "zeltamora-run-";
inline constexpr auto kLockName = "run.lock";
// The folder beside the database in which runs note their outputs as well.
inline constexpr auto kBesideFolderName = "zeltamora-outputs";

// A new private folder inside the run's folder for one piece of work, removed with the object.
// Null when none can be made (no run folder, or the run is ending).
std::unique_ptr<QTemporaryDir> scratch(const QString& purpose);

// Notes a file about to be written beside an output's target, so that the next run removes it
// should this one be killed before it is renamed into place. False when it cannot be noted.
bool noteOutput(const QString& partialPath);
// The name a partial output takes: the target's with ".zeltamora-" and six letters after it.
bool isPartialOutputName(const QString& fileName);

// From now on, outputs are noted in a private folder beside the database as well, and the
// clean-up looks there: a next run with another temporary folder still removes what this one
// left should it be killed.
void noteOutputsBeside(const QString& databaseFolder);

// Removes what runs of this user that ended without cleaning up left behind: their folders and
// the partial outputs they noted. A run still alive, or another user's, is left alone.
void removeAbandoned();

// Removes this run's folder and the partial outputs it noted, at once: for a run about to end
// without returning (interrupted). False when some of it stays because the work still has it
// open (Windows removes no open file): the next start removes it, as after a kill.
bool removeOwnNow();

// The system's temporary folder as a message names it (一時フォルダー "…"): where it is full or
// closed, the user learns which folder to free or to give another (TMPDIR).
QString namedTemporaryFolder();

// The folder itself; empty when it cannot be made.
QString path();

}  // namespace runfolder
