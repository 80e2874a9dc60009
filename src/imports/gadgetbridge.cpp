// Gadgetbridge's database export read into days.
#include "core/apperror.h"
#include "imports/activitydatabase.h"
#include "imports/importsources.h"

namespace imports {

SourceRead readGadgetbridge(const QString& path, const Progress& progress) {
    requireRegularFile(path);
    if (progress && !progress(0, 0)) throw Cancelled{};
    const std::optional<activitydb::ActivityDays> read = activitydb::readActivityDays(
        path, kMaxDays,
        progress ? std::function<bool()>([&] { return progress(0, 0); }) : std::function<bool()>());
    if (!read) throw Cancelled{};
    // A device may write to more than one table; its day is the sum of them.
    std::map<QDate, std::map<QString, qint64>> stepsBySource;
    std::map<QDate, QString> problems;
    for (const activitydb::DeviceDay& d : read->days) {
        const auto named = read->deviceNames.find(d.device);
        const QString source = named != read->deviceNames.end() && !named->second.isEmpty()
                                   ? named->second
                                   : QStringLiteral("機器 %1").arg(d.device);
        qint64& total = stepsBySource[d.day][source];
        if (d.badSteps > 0)
            problems[d.day] = QStringLiteral("%1 の歩数に整数でない値が %2 件あります")
                                  .arg(source)
                                  .arg(d.badSteps);
        else if (d.steps > kMaxStoredCount - total)
            problems[d.day] = QStringLiteral("歩数の合計が大きすぎます");
        else
            total += d.steps;
    }
    SourceRead days;
    takeLargestSource(stepsBySource, days);
    for (const auto& [day, problem] : problems) days.days[day].problem = problem;
    QStringList devices;
    for (const auto& [id, name] : read->deviceNames)
        if (devices.size() < 10) devices << quotedValue(name);
    days.notes.prepend(QStringLiteral("形式: Gadgetbridge のデータベース (機器: %1)")
                           .arg(devices.isEmpty() ? QStringLiteral("名前なし")
                                                  : devices.join(QStringLiteral("、"))));
    if (read->undatedGroups > 0)
        days.undatedRows.add(QStringLiteral("時刻か機器が整数でない記録 (%1 組) は読みません")
                                 .arg(read->undatedGroups));
    if (progress) progress(1, 1);
    return days;
}

}  // namespace imports
