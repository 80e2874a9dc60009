#pragma once

#include <functional>

// The steps that make a change whole on the disk: the records' commit, an output or a backup
// renamed into place, a restore put in place. A command names the step its work ends with, and
// an interruption then waits while that step runs and, once it has, lets the command end as it
// would: a run never says it was interrupted when what it was asked to do is done.
namespace wholechange {

enum class Change { Records, Output, Backup, Restore };

// Heard at the next step of the kind, on the thread that runs it: entering before the step,
// leaving after it (made: it took place). One at a time; a later call replaces an earlier.
void awaitNext(Change change, std::function<void()> entering, std::function<void(bool)> leaving);

// Brackets one step that makes a change whole.
class Step {
  public:
    explicit Step(Change change);
    ~Step();  // left without made(): the step did not take place
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    void made();

  private:
    std::function<void(bool)> leaving_;
};

}  // namespace wholechange
