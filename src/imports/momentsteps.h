#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "imports/importsources.h"

// Steps that several sources count over the same moments (a phone in the pocket and a watch on
// the wrist), counted once a moment as Apple Health and Health Connect show a day: at each
// moment the source ranked first among those counting then gives the steps; a sample that is
// only partly covered by a source ranked before it gives the part of its count that its
// uncovered time is of its whole time, and a sample over midnight gives each day its part.
namespace imports {

// Samples held for one reading: every one must be kept until the last is read, since a later
// sample of a source ranked first can cover an earlier one. 24 bytes each.
inline constexpr std::size_t kMaxStepSamples = 4'000'000;
inline constexpr int kMaxStepSources = 30000;

class StepsByMoment {
  public:
    // The source's number for add(), the same for the same name. Throws AppError beyond
    // kMaxStepSources sources.
    int source(const QString& name);
    const QString& sourceName(int source) const { return names_[source]; }
    int sourceCount() const { return static_cast<int>(names_.size()); }

    // A sample on the local clock (milliseconds since 1970-01-01 00:00 of the clock it was
    // taken on). A sample ending before it starts is taken as an instant at its start. False
    // for a sample no device keeps (longer than 24 days, a negative count), which is not added.
    // Throws AppError beyond kMaxStepSamples samples.
    [[nodiscard]] bool add(qint64 localStartMs, qint64 localEndMs, qint64 count, int source);

    // The days' steps into read, each source ranked by rank (smaller first; a negative rank is
    // not counted at all). A note says for each day counted from several sources how many
    // steps each gave.
    void countOnce(const std::vector<int>& rank, SourceRead& read);

  private:
    struct Sample {
        qint64 start;
        qint32 length;  // milliseconds, at least 1
        qint32 source;
        qint64 count;
    };
    std::vector<Sample> samples_;
    QStringList names_;
    QHash<QString, int> numbers_;  // names_'s indexes by name
};

}  // namespace imports
