#pragma once

// Work beside the window (the start's check of every page) runs on a thread of lower priority,
// so that on a busy or small machine the window's first paint and the user's input go first.
namespace threadpriority {
// Lowers the priority of the calling thread only; what it starts later keeps its own.
void lowerThisThread();
// True when the calling thread runs below the normal priority.
bool thisThreadIsLowered();
}  // namespace threadpriority
