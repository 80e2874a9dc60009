#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// A row exactly as the file holds it: its rowid and every field of its table, in the table's
// order, each value as SQLite gave it. Putting it back writes the very same row.
struct StoredRowValues {
    qint64 rowId = 0;
    std::vector<QVariant> values;
    bool operator==(const StoredRowValues&) const = default;
};

// A row before and after one write; nothing where there was no row.
struct RowChange {
    std::optional<StoredRowValues> before;
    std::optional<StoredRowValues> after;
};

// A day's row before and after a write, by the day's key.
struct DayRows {
    int dateKey = 0;
    RowChange rows;
};

// What a committed write changed, as the store announces it once the commit is done. Views
// read again what it names and nothing else.
struct RecordChange {
    // The days whose records changed, with the months (yyyy/MM) and the challenges those
    // records belonged to before the write and after it.
    std::vector<QDate> days;
    std::vector<QString> months;
    std::vector<int> challenges;
    // Days too many to name (an import): every group is read again.
    bool manyDays = false;
    // The profile's own values (name, birthday, body, stride, target, what it records).
    bool profile = false;
    // The current challenge changed: from which, to which.
    struct ChallengeMove {
        int from = 0;
        int to = 0;
    };
    std::optional<ChallengeMove> challengeMoved;
    // Another file was put in place: the window starts again on it.
    bool wholeFile = false;
    // The stride a registration computed with, when it was the one being edited in the profile
    // rather than the stored one: the progress it shows uses the same.
    std::optional<int> strideUsed;

    bool touchesDays() const { return manyDays || !days.empty(); }
};
