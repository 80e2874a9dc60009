#include "imports/importplan.h"

#include <algorithm>
#include <limits>

#include "core/apperror.h"
#include "imports/plausibility.h"
#include "walk/registration.h"
#include "walk/selectedday.h"

namespace imports {

QString outcomeKey(Outcome outcome) {
    switch (outcome) {
        case Outcome::New:
            return QStringLiteral("new");
        case Outcome::Changed:
            return QStringLiteral("changed");
        case Outcome::Unchanged:
            return QStringLiteral("unchanged");
        case Outcome::Kept:
            return QStringLiteral("kept");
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
        case Outcome::Kept:
            return QStringLiteral("既存を保持");
        case Outcome::SkippedFinished:
            return QStringLiteral("対象外 (終了した挑戦)");
        case Outcome::SkippedFuture:
            return QStringLiteral("対象外 (今日より後)");
        case Outcome::SkippedMissing:
            return QStringLiteral("対象外 (値がない)");
        case Outcome::SkippedInvalid:
            return QStringLiteral("対象外 (読めない値)");
        case Outcome::SkippedReplaced:
            return QStringLiteral("対象外 (同じ日の別の行)");
    }
    return {};
}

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
const QDate kEarliestDay(1900, 1, 1);

// A day's values as the preview shows them; "体重なし" for a value the profile records but the
// day lacks. The memo where one is given: "メモなし" for an empty one.
QString valuesText(qint64 steps, const std::optional<Decimal4>& weight,
                   const std::optional<Decimal4>& bfp, bool useWeight, bool useBfp,
                   const std::optional<QString>& memo = std::nullopt) {
    QStringList parts = {QStringLiteral("歩数 %1").arg(steps)};
    if (useWeight)
        parts << (weight ? QStringLiteral("体重 %1").arg(weight->toText())
                         : QStringLiteral("体重なし"));
    if (useBfp)
        parts << (bfp ? QStringLiteral("体脂肪率 %1").arg(bfp->toText())
                      : QStringLiteral("体脂肪率なし"));
    if (memo)
        parts << (memo->isEmpty() ? QStringLiteral("メモなし")
                                  : QStringLiteral("メモ %1").arg(quotedValue(*memo)));
    return parts.join(QStringLiteral("、"));
}

QString shown(qint64 steps) { return QString::number(steps); }
QString shown(const Decimal4& value) { return value.toText(); }
QString shown(const QString& memo) { return quotedValue(memo); }

// One value of a stored day against the file's: the file's fills an empty one, replaces a
// different one only with overwrite; a different stored one that stays is named in kept.
template <typename T>
std::optional<T> merged(const std::optional<T>& stored, const std::optional<T>& file,
                        bool overwrite, const QString& what, QStringList& kept) {
    if (!file || (stored && *stored == *file)) return stored;
    if (!stored || overwrite) return file;
    kept << QStringLiteral("%1 %2 (ファイル: %3)").arg(what, shown(*stored), shown(*file));
    return stored;
}

PlannedDay planDay(const QDate& day, const SourceDay& source,
                   const std::map<int, StoredDay>& stored, const Profile& profile,
                   const QDate& today, const QDateTime& now, bool overwrite) {
    PlannedDay planned{day, Outcome::SkippedInvalid, {}, std::nullopt};
    auto skip = [&](Outcome why, const QString& detail) {
        planned.outcome = why;
        planned.detail = detail;
        return planned;
    };
    if (day > today) return skip(Outcome::SkippedFuture, QStringLiteral("今日より後の日付です"));
    // Days no one can have walked: a file's placeholder dates (0001-01-01, 1900-01-01) too.
    if (day <= kEarliestDay)
        return skip(Outcome::SkippedInvalid,
                    QStringLiteral("%1 以前の日付です").arg(kEarliestDay.toString(u"yyyy/MM/dd")));
    if (profile.birthday && day < *profile.birthday)
        return skip(Outcome::SkippedInvalid, QStringLiteral("誕生日 (%1) より前の日付です")
                                                 .arg(profile.birthday->toString(u"yyyy/MM/dd")));
    if (!source.problem.isEmpty()) return skip(Outcome::SkippedInvalid, source.problem);
    // The whole day, not the one value: a value no person has means its row was misread, and
    // the row's other values with it.
    if (const QString why = implausibleValue(source); !why.isEmpty())
        return skip(Outcome::SkippedInvalid, why);
    const int key = dateKeyOf(day);
    // A day whose age cannot be told (no birthday) is skipped before its lock is looked at.
    try {
        ageOn(profile.birthday, day);
    } catch (const AppError& e) {
        return skip(Outcome::SkippedInvalid, e.message());
    }
    const auto found = stored.find(key);
    const StoredDay* old = found == stored.end() ? nullptr : &found->second;
    if (old &&
        inputLockState(old->chaCount, profile.chaCount, profile.useWeight, profile.useBfp).locked)
        return skip(Outcome::SkippedFinished,
                    QStringLiteral("終了した挑戦 (%1 回目) の記録です").arg(old->chaCount));

    // Values the profile does not record are not taken from the file either.
    const bool useWeight = profile.useWeight, useBfp = profile.useBfp;
    const std::optional<Decimal4> fileWeight = useWeight ? source.weightKg : std::nullopt;
    const std::optional<Decimal4> fileBfp = useBfp ? source.bodyFatPercent : std::nullopt;
    // An empty memo of the own export is no memo, unless it replaces one.
    const std::optional<QString> fileMemo =
        source.memo && (!source.memo->isEmpty() || overwrite) ? source.memo : std::nullopt;
    QStringList kept;  // stored values that differ from the file's and stay
    std::optional<qint64> steps = source.steps;
    std::optional<Decimal4> weight = fileWeight, bfp = fileBfp;
    QString diary = fileMemo.value_or(QString());
    if (old) {
        std::optional<QString> oldMemo;
        if (!old->diary.isEmpty()) oldMemo = old->diary;
        steps = merged(std::optional(old->footstep), source.steps, overwrite,
                       QStringLiteral("歩数"), kept);
        weight = merged(useWeight ? old->weight : std::nullopt, fileWeight, overwrite,
                        QStringLiteral("体重"), kept);
        bfp = merged(useBfp ? old->bfp : std::nullopt, fileBfp, overwrite,
                     QStringLiteral("体脂肪率"), kept);
        diary =
            merged(oldMemo, fileMemo, overwrite, QStringLiteral("メモ"), kept).value_or(QString());
    }
    // A weight alone is no walk: a day is made from steps.
    if (!steps)
        return skip(Outcome::SkippedMissing,
                    QStringLiteral("歩数がありません (歩数のない日は登録しません)"));

    RegistrationPlan registration;
    try {
        if (*steps > std::numeric_limits<int>::max() || *steps < std::numeric_limits<int>::min())
            throw errors::notInteger(QString::number(*steps));
        // A value the day lacks stays empty, as when the day is registered with its box unticked.
        const DayEntry entry{static_cast<int>(*steps), weight,       bfp,          diary,
                             profile.targetFootstep,   profile.pace, profile.heigh};
        std::optional<DayRecord> storedRecord;
        if (old)
            storedRecord =
                DayRecord{key, old->chaCount, old->footstep, {}, old->weight, old->bfp, old->diary};
        registration = planRegistration(entry, day, profile, storedRecord,
                                        source.registeredAt ? *source.registeredAt : now);
    } catch (const AppError& e) {
        return skip(Outcome::SkippedInvalid, e.message());
    }

    // An empty memo and none are the same: no memo. A memo shows where it is new or changes.
    const QString& memo = registration.record.diary;
    const bool memoChanges = old && old->diary != memo;
    const QString newValues =
        valuesText(*steps, weight, bfp, useWeight, useBfp,
                   memoChanges || (!old && !memo.isEmpty()) ? std::optional(memo) : std::nullopt);
    if (old) {
        const QString oldValues =
            valuesText(old->footstep, old->weight, old->bfp, useWeight, useBfp,
                       memoChanges ? std::optional(old->diary) : std::nullopt);
        const QString keptText = QStringLiteral("既存を保持: ") + kept.join(QStringLiteral("、"));
        const bool same = old->footstep == *steps && !memoChanges &&
                          (!useWeight || old->weight == weight) && (!useBfp || old->bfp == bfp);
        if (same)
            return !kept.isEmpty() ? skip(Outcome::Kept, keptText)
                                   : skip(Outcome::Unchanged, QStringLiteral("同じ値です"));
        planned.outcome = Outcome::Changed;
        planned.detail = oldValues + QStringLiteral(" → ") + newValues;
        if (!kept.isEmpty()) planned.detail += QStringLiteral(" (") + keptText + u')';
    } else {
        planned.outcome = Outcome::New;
        planned.detail = newValues;
        planned.lacksWeight = useWeight && !weight;
        planned.lacksBfp = useBfp && !bfp;
    }
    if (!source.origin.isEmpty()) planned.detail += QStringLiteral(" (") + source.origin + u')';
    planned.write = WalkRecordChange{registration.update, registration.record};
    return planned;
}

// What a new user may not have set yet: the profile the computed values (BMI, distance, rate)
// come from, and the boxes that decide which values are kept.
QStringList profileNotes(const ImportPlan& plan, const Profile& profile) {
    auto ticked = [](bool flag) {
        return flag ? QStringLiteral("する") : QStringLiteral("しない");
    };
    QStringList notes = {
        QStringLiteral(
            "計算に使うプロフィール: 身長 %1 cm、歩幅 %2 cm、1日の目標歩数 %3 歩、体重を記録 %4、"
            "体脂肪率を記録 "
            "%5。違っていれば、取り込む前に「データ登録」のプロフィールを直してください")
            .arg(profile.heigh.toText(), QString::number(profile.pace),
                 QString::number(profile.targetFootstep), ticked(profile.useWeight),
                 ticked(profile.useBfp))};
    qint64 withoutWeight = 0, withoutBfp = 0;
    for (const PlannedDay& d : plan.days) {
        withoutWeight += d.lacksWeight ? 1 : 0;
        withoutBfp += d.lacksBfp ? 1 : 0;
    }
    for (const auto& [count, what] : {std::pair{withoutWeight, QStringLiteral("体重")},
                                      std::pair{withoutBfp, QStringLiteral("体脂肪率")}})
        if (count > 0)
            notes
                << QStringLiteral(
                       "%1のない %2 日は、%1を空のまま登録します (プロフィールの「%1を記録」の"
                       "チェックを外しても同じです。あとで%1だけのファイルを取り込むと埋まります)")
                       .arg(what)
                       .arg(count);
    return notes;
}
}  // namespace

ImportPlan planImport(const SourceRead& source, const std::map<int, StoredDay>& stored,
                      const Profile& profile, const QDate& today, const QDateTime& now,
                      bool overwrite) {
    ImportPlan plan;
    for (const auto& [day, values] : source.days)
        plan.days.push_back(planDay(day, values, stored, profile, today, now, overwrite));
    plan.notes = profileNotes(plan, profile) + source.notes;
    for (const auto& [rows, outcome] :
         {std::pair{&source.undatedRows, Outcome::SkippedInvalid},
          std::pair{&source.replacedRows, Outcome::SkippedReplaced}}) {
        for (const QString& row : rows->kept)
            plan.days.push_back({QDate(), outcome, row, std::nullopt});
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
