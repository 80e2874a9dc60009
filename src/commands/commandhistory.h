#pragma once

#include <QObject>
#include <QUndoStack>
#include <memory>

#include "commands/recordcommand.h"

class RecordStore;
struct RecordChange;

// What the user did, in order, to be undone and done again. A command enters once its change is
// committed; undo and redo write through the command, and move through the history only when
// that write succeeded.
class CommandHistory : public QObject {
    Q_OBJECT
  public:
    explicit CommandHistory(QObject* parent = nullptr);
    // Says nothing as it goes: what listened to it may be gone already.
    ~CommandHistory() override;

    // Forgets everything when another file is put in place: what it would put back is no longer
    // what the file holds.
    void follow(RecordStore& store);

    void push(std::unique_ptr<RecordCommand> done);
    // The command an undo or a redo would take; null when there is none.
    RecordCommand* nextUndo() const;
    RecordCommand* nextRedo() const;
    // Undo or redo the next command and return it (null when none). Throws AppError, having
    // changed nothing, when its write fails.
    RecordCommand* undo();
    RecordCommand* redo();
    void clear() { stack_.clear(); }

    // For the controls: canUndoChanged, undoTextChanged and the like.
    const QUndoStack& stack() const { return stack_; }

  private:
    void forgetWhenOutside(const RecordChange& change);
    QUndoStack stack_;
};
