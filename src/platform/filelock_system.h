#pragma once

#include <QtGlobal>

// What each system's locks share.
namespace filelock {
// Far beyond SQLite's own lock bytes (at 1 GiB) and any page: the lock on a database file
// itself never meets SQLite's locks or reads.
constexpr qint64 kFarByte = qint64{1} << 62;
}  // namespace filelock
