#pragma once

// What each system's handling of the ending signals shares with the ending itself.
namespace interruption {
// The system's empty output, and how it is opened.
extern const char kNowhere[];
extern const int kNowhereFlags;
// Ends the run at once with the status: its outputs and copies removed, one line said. Returns
// when the program is already returning by itself.
void endNow(int status);
}  // namespace interruption
