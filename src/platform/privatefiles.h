#pragma once

#include <QString>

class QFile;

// Files and folders that hold the user's records: theirs alone whatever the umask (folders
// 0700, files 0600), and on the disk before anything relies on them.
namespace privatefiles {

// Makes the folder (and those above it) when missing, and gives it to the user alone.
bool makeFolder(const QString& folder);
// Creates a new, empty file for the user alone; false when the name is taken or not writable.
bool createFile(const QString& path);
// Takes from a file of the user's what its mode gives the group and others (nothing on Windows,
// where a file in the user's folders is the user's by its folder's rights).
void keepToOwner(const QString& path);
// Whether the file is the user's own (its owner is the user, or on Windows a group the user's
// token holds): only such a file may an output replace or take the mode of.
bool ownedByUser(const QString& path);
// The failure of an output whose target is another user's file: never replaced.
inline constexpr int kAnotherUsersFile = 100001;
// The failure of an output whose partial's name cannot be noted for the next run to remove.
inline constexpr int kPartialNotNoted = 100002;

// Puts a file's written bytes on the disk.
bool syncToDisk(QFile& file);
bool syncToDisk(const QString& path);
// The system's error number of the call that just failed; EIO when it left none.
int lastFailure();

// Copies a file to a new one of the user's alone; returns the system's error number of the
// failure (of the reading or the writing), 0 when it worked. A failed copy is removed.
int copyFile(const QString& from, const QString& to);

// Renames a file over another in one step (the target is wholly the old or the new file);
// returns the system's error number, 0 when it worked.
int replaceFile(const QString& from, const QString& to);

// Puts a folder's entries (a rename, a new name) on the disk, where the system allows it.
void syncFolder(const QString& folder);

// The cause of a failed file operation, in Japanese, from the system's error number: the one
// place such numbers become words (a full disk, a missing permission, a folder, ...). The
// fallback, or the number itself, for one without words of its own.
QString causeOf(int systemError, const QString& fallback = {});

}  // namespace privatefiles
