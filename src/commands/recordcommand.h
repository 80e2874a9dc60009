#pragma once

#include <QDate>
#include <QString>
#include <QUndoCommand>
#include <optional>

// A change of the records the user made, once it is committed: it can put the state before it
// back and the state after it again, each in one transaction that the store announces, so the
// views follow an undo as they followed the change.
class RecordCommand : public QUndoCommand {
  public:
    explicit RecordCommand(const QString& text) : QUndoCommand(text) {}

    // What the user is asked before the change is undone; empty: it is undone at once.
    virtual QString undoQuestion() const { return {}; }
    // The day whose record the change wrote: the window shows it when undone or redone.
    virtual std::optional<QDate> day() const { return std::nullopt; }

    // Each throws AppError with nothing changed.
    virtual void putBefore() = 0;
    virtual void putAfter() = 0;

    // The stack's own calls do nothing: the history writes through putBefore and putAfter,
    // where a failure reaches the window and leaves the history where it was.
    void undo() final {}
    void redo() final {}
};
