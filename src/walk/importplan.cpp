/*
 * Works out what an import would do to each day, without storing anything itself. planImport sends
 * every day of the source through planDay, which weighs it against the stored record and the
 * profile and either gives a reason for skipping it or attaches the WalkRecordChange to be stored.
 * Rows that belong to no planned day are added after the days, so the plan accounts for them too.
 * An AppError about a single day becomes that day's skip reason and does not end the plan.
 * writes() then gathers the attached changes.
 */
#include "walk/importplan.h"

#include <algorithm>

#include "store/apperror.h"
#include "walk/registration.h"
#include "walk/selectedday.h"

namespace imports {

QString outcomeKey(Outcome outcome) {
    // No default case, so a compiler that checks enum switches can point out an Outcome added
    // without a key. The same holds for outcomeText.
    switch (outcome) {
        case Outcome::New:
            return QStringLiteral("new");
        case Outcome::Changed:
            return QStringLiteral("changed");
        case Outcome::Unchanged:
            return QStringLiteral("unchanged");
        case Outcome::SkippedFinished:
            return QStringLiteral("skipped_finished");
        case Outcome::SkippedFuture:
            return QStringLiteral("skipped_future");
        case Outcome::SkippedMissing:
            return QStringLiteral("skipped_missing");
        case Outcome::SkippedInvalid:
            return QStringLiteral("skipped_invalid");
        case Outcome::SkippedReplaced:
            return QStringLiteral("skipped_replaced");
    }
    return {};
}

QString outcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::New:
            return QStringLiteral("新規");
        case Outcome::Changed:
            return QStringLiteral("変更");
        case Outcome::Unchanged:
            return QStringLiteral("変更なし");
        case Outcome::SkippedFinished:
            return QStringLiteral("対象外 (終了した挑戦)");
        case Outcome::SkippedFuture:
            return QStringLiteral("対象外 (今日より後)");
        case Outcome::SkippedMissing:
            return QStringLiteral("対象外 (値がない)");
        case Outcome::SkippedInvalid:
            return QStringLiteral("対象外 (読めない値)");
        case Outcome::SkippedReplaced:
            return QStringLiteral("対象外 (同じ日の後の行)");
    }
    return {};
}

// Adds the entries listed in days and the rows counted only in unlisted. With 250 undated rows of
// which 100 were kept, 100 come from the list and 150 from unlisted.
qint64 ImportPlan::count(Outcome outcome) const {
    qint64 n = 0;
    for (const PlannedDay& d : days) n += d.outcome == outcome ? 1 : 0;
    const auto more = unlisted.find(outcome);
    return n + (more == unlisted.end() ? 0 : more->second);
}

bool ImportPlan::hasWrites() const {
    return std::any_of(days.begin(), days.end(),
                       [](const PlannedDay& d) { return d.write.has_value(); });
}

std::vector<WalkRecordChange> ImportPlan::writes() const {
    std::vector<WalkRecordChange> all;
    for (const PlannedDay& d : days)
        if (d.write) all.push_back(*d.write);
    return all;
}

namespace {
QString valuesText(qint64 steps, const std::optional<Decimal4>& weight,
                   const std::optional<Decimal4>& bfp) {
    QStringList parts = {QStringLiteral("歩数 %1").arg(steps)};
    if (weight) parts << QStringLiteral("体重 %1").arg(weight->toText());
    if (bfp) parts << QStringLiteral("体脂肪率 %1").arg(bfp->toText());
    return parts.join(QStringLiteral("、"));
}

// The order of the tests decides which reason is given when several apply: a future day is
// reported as such even if its values are unreadable, and a finished challenge comes before the
// overwrite setting.
PlannedDay planDay(const QDate& day, const SourceDay& source,
                   const std::map<int, StoredDay>& stored, const ProfileTexts& profile,
                   const QDate& today, const QDateTime& now, bool overwrite) {
    // Starts without a write, and write is set only just before the final return, so a day that
    // leaves through skip can never be stored.
    PlannedDay planned{day, Outcome::SkippedInvalid, {}, std::nullopt};
    auto skip = [&](Outcome why, const QString& detail) {
        planned.outcome = why;
        planned.detail = detail;
        return planned;
    };
    if (day > today) return skip(Outcome::SkippedFuture, QStringLiteral("今日より後の日付です"));
    if (!source.problem.isEmpty()) return skip(Outcome::SkippedInvalid, source.problem);
    DayTexts texts;
    try {
        texts = deriveDayTexts(day, profile.birthday);
    } catch (const AppError& e) {
        return skip(Outcome::SkippedInvalid, e.message());
    }
    // The stored days are keyed by this integer form of the date, so the lookup has to use the
    // derived text and not the QDate.
    const int key = texts.dateInt.toInt();
    const auto found = stored.find(key);
    const StoredDay* old = found == stored.end() ? nullptr : &found->second;
    // The lock is judged by the challenge the stored record belongs to. A day without a record has
    // no such challenge and passes.
    if (old && inputLockState(QString::number(old->chaCount), profile.chaCount, profile.useWeight,
                              profile.useBfp)
                   .locked)
        return skip(Outcome::SkippedFinished,
                    QStringLiteral("終了した挑戦 (%1 回目) の記録です").arg(old->chaCount));
    // Without overwrite a stored day is left alone before its values are compared, so Unchanged
    // here does not mean that the source agrees with it.
    if (old && !overwrite)
        return skip(Outcome::Unchanged, QStringLiteral("登録済みの日です (上書きしない)"));

    // The profile holds these settings as text; anything other than "1" counts as not recorded.
    const bool useWeight = profile.useWeight == u"1", useBfp = profile.useBfp == u"1";
    // Each value comes from the source, else from the stored record. A source that brings only a
    // weight for a day stored with 8000 steps therefore keeps the 8000.
    const std::optional<qint64> steps = source.steps ? source.steps
                                        : old        ? std::optional(old->footstep)
                                                     : std::nullopt;
    const std::optional<Decimal4> weight = source.weightKg ? source.weightKg
                                           : old           ? old->weight
                                                           : std::nullopt;
    const std::optional<Decimal4> bfp = source.bodyFatPercent ? source.bodyFatPercent
                                        : old                 ? old->bfp
                                                              : std::nullopt;
    // Steps are required of every day, weight and body fat only where the profile records them. As
    // the stored values are already merged in, a value is missing only if neither side has it.
    if (!steps) return skip(Outcome::SkippedMissing, QStringLiteral("歩数がありません"));
    if (useWeight && !weight)
        return skip(Outcome::SkippedMissing, QStringLiteral("体重がありません (体重を記録)"));
    if (useBfp && !bfp)
        return skip(Outcome::SkippedMissing,
                    QStringLiteral("体脂肪率がありません (体脂肪率を記録)"));

    // The registration takes its input as texts, so the merged numbers are written out again here.
    // Any refusal by planRegistration, thrown or returned as a message, turns into a skip below.
    RegistrationInputs in;
    in.footstep = QString::number(*steps);
    in.weight = weight ? weight->toText() : QString();
    in.bfp = bfp ? bfp->toText() : QString();
    // A memo present in the source replaces the stored diary even when it is empty; only an absent
    // memo keeps the old one.
    in.diary = source.memo ? *source.memo : old ? old->diary : QString();
    in.dateText = texts.dateText;
    in.youbi = texts.youbi;
    in.age = texts.age;
    in.dateInt = texts.dateInt;
    in.ym = texts.ym;
    in.profileChaCount = profile.chaCount;
    in.useWeight = profile.useWeight;
    in.useBfp = profile.useBfp;
    in.targetFootstep = profile.targetFootstep;
    in.pace = profile.pace;
    in.heigh = profile.heigh;
    in.loadedDateInt = old ? texts.dateInt : QString();
    // A registration time given by the source wins over the time of the import.
    in.now = source.registeredAt ? *source.registeredAt : now;
    RegistrationPlan registration;
    try {
        registration = planRegistration(in);
    } catch (const AppError& e) {
        return skip(Outcome::SkippedInvalid, e.message());
    }
    if (registration.message) return skip(Outcome::SkippedMissing, *registration.message);

    // A value the profile does not record is left out of the detail text, and the comparison below
    // ignores it as well.
    const std::optional<Decimal4> newWeight = useWeight ? weight : std::nullopt;
    const std::optional<Decimal4> newBfp = useBfp ? bfp : std::nullopt;
    const QString now_ = valuesText(*steps, newWeight, newBfp);
    if (old) {
        // The diary is compared in the form the registration would store, not as the source gave
        // it, so a difference that the registration removes is no change.
        const bool same = old->footstep == *steps && old->diary == registration.record.diary &&
                          (!useWeight || old->weight == weight) && (!useBfp || old->bfp == bfp);
        if (same) return skip(Outcome::Unchanged, QStringLiteral("同じ値です"));
        planned.outcome = Outcome::Changed;
        // Reads like "歩数 8000 → 歩数 9000". The diary is not part of the text, so a day whose memo
        // alone differs shows the same figures on both sides.
        planned.detail = valuesText(old->footstep, useWeight ? old->weight : std::nullopt,
                                    useBfp ? old->bfp : std::nullopt) +
                         QStringLiteral(" → ") + now_;
    } else {
        planned.outcome = Outcome::New;
        planned.detail = now_;
    }
    planned.write = WalkRecordChange{registration.update, registration.record};
    return planned;
}
}  // namespace

ImportPlan planImport(const SourceRead& source, const std::map<int, StoredDay>& stored,
                      const ProfileTexts& profile, const QDate& today, const QDateTime& now,
                      bool overwrite) {
    ImportPlan plan;
    plan.notes = source.notes;
    for (const auto& [day, values] : source.days)
        plan.days.push_back(planDay(day, values, stored, profile, today, now, overwrite));
    // Both kinds of rows get the same treatment. Each Outcome occurs once in this list, so the
    // assignment to unlisted below cannot replace an earlier count.
    for (const auto& [rows, outcome] :
         {std::pair{&source.undatedRows, Outcome::SkippedInvalid},
          std::pair{&source.replacedRows, Outcome::SkippedReplaced}}) {
        // Such a row has no date to show: it carries a null QDate, and its text serves as the
        // detail.
        for (const QString& row : rows->kept)
            plan.days.push_back({QDate(), outcome, row, std::nullopt});
        // count covers all rows and kept only the first of them, so with 250 rows and 100 kept the
        // remaining 150 are recorded as a number and mentioned in a note.
        if (const qint64 more = rows->count - rows->kept.size(); more > 0) {
            plan.unlisted[outcome] = more;
            plan.notes << QStringLiteral(
                              "%1: ほかに %2 行あります (最初の %3 行だけを表示しています)")
                              .arg(outcomeText(outcome))
                              .arg(more)
                              .arg(rows->kept.size());
        }
    }
    return plan;
}

}  // namespace imports
