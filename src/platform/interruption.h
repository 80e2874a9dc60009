#pragma once

// Ctrl+C and a request to end (SIGINT, SIGTERM; the console's Ctrl+C and close on Windows) end a
// command-line run at once, as a kill would: what it was writing is never half in place (each
// write is renamed into place or committed whole), and what it left beside (a partial output,
// its copies of the records) is removed before it ends, with a one-line message. Call first in
// main, before any thread starts, for a run without a window.
namespace interruption {
void endRunOnSignals();
// The command has ended and the program is about to return: a signal from here on lets it end
// as it does (its work is whole), and nothing it is taking down is touched meanwhile.
void workDone();
// Bracket the step that makes the command's work whole (a commit, a rename into place): a
// signal meanwhile waits for it, and once it has taken place (made) the run ends as it would.
void enteringLastStep();
void leavingLastStep(bool made);
}  // namespace interruption
