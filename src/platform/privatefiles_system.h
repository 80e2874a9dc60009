#pragma once

#include <QString>

// What the system's own file of private-file calls gives the rest of them.
namespace privatefiles {
// The words for a failure only this system gives its meaning to; empty for any other.
QString systemCause(int systemError);
}  // namespace privatefiles
