#include "imports/formats.h"

#include <set>

namespace imports {

const std::vector<FormatName>& formatNames() {
    static const std::vector<FormatName> names = {
        {"Apple Health (ヘルスケア)", "*.zip *.xml"},
        {"Samsung Health", "*.csv"},
        {"Google Fit", "*.csv *.zip"},
        {"openScale", "*.csv"},
        {"Gadgetbridge", "Gadgetbridge *.db"},
        {"ダッシュボードの書き出し (Fitbit 形式)", "*.csv"},
        {"Withings (Health Mate)", "*.zip *.csv"},
        {"Google Takeout の Fitbit", "*.zip *.json *.csv"},
        {"Garmin Connect", "*.zip *.json"},
        {"Android Health Connect", "*.zip *.db"},
        {"Zepp Life / Mi Fitness", "*.csv"},
        {"OMRON connect", "*.csv"},
        {"TANITA Health Planet", "*.csv"},
        {"表計算・体重計・歩数計の CSV", "*.csv *.tsv *.txt"},
        {"Zeltamora 自身の CSV 出力", "*.csv"},
    };
    return names;
}

QString formatNameList() {
    QStringList names;
    for (const FormatName& f : formatNames()) names << QString::fromUtf8(f.name);
    return names.join(QStringLiteral("、"));
}

QString openDialogFilter() {
    QStringList patterns;
    std::set<QString> seen;
    for (const FormatName& f : formatNames())
        for (const QString& p : QString::fromLatin1(f.patterns).split(u' ', Qt::SkipEmptyParts))
            if (seen.insert(p).second) patterns << p;
    return QStringLiteral("記録のファイル (%1);;すべてのファイル (*)").arg(patterns.join(u' '));
}

}  // namespace imports
