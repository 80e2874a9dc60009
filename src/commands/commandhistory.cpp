/*
 * Keeps the user's committed changes on a QUndoStack, which only tracks the position; the records
 * themselves are written through each command's putBefore and putAfter. Putting another file in
 * place empties the history.
 */
#include "commands/commandhistory.h"

#include "store/recordstore.h"

CommandHistory::CommandHistory(QObject* parent) : QObject(parent) {}

CommandHistory::~CommandHistory() { stack_.blockSignals(true); }

void CommandHistory::follow(RecordStore& store) {
    clear();
    connect(&store, &RecordStore::changed, this, &CommandHistory::forgetWhenOutside);
}

void CommandHistory::forgetWhenOutside(const RecordChange& change) {
    if (change.wholeFile) clear();
}

void CommandHistory::push(std::unique_ptr<RecordCommand> done) { stack_.push(done.release()); }

// With three commands and one undone the index is 2: undo takes command(1) and redo command(2).
RecordCommand* CommandHistory::nextUndo() const {
    if (!stack_.canUndo()) return nullptr;
    // Every command the history holds is one of ours.
    return static_cast<RecordCommand*>(
        const_cast<QUndoCommand*>(stack_.command(stack_.index() - 1)));
}

RecordCommand* CommandHistory::nextRedo() const {
    if (!stack_.canRedo()) return nullptr;
    return static_cast<RecordCommand*>(const_cast<QUndoCommand*>(stack_.command(stack_.index())));
}

RecordCommand* CommandHistory::undo() {
    RecordCommand* command = nextUndo();
    if (!command) return nullptr;
    // Written before the stack moves: a throw here skips the move, so the same undo can be tried
    // again.
    command->putBefore();
    stack_.undo();
    return command;
}

RecordCommand* CommandHistory::redo() {
    RecordCommand* command = nextRedo();
    if (!command) return nullptr;
    command->putAfter();
    stack_.redo();
    return command;
}
