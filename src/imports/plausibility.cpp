#include "imports/plausibility.h"

namespace imports {

QString implausibleValue(const SourceDay& day) {
    if (day.steps && (*day.steps < 0 || *day.steps > kMaxDaySteps))
        return QStringLiteral("歩数 %1 は 1 日の歩数としてありえません (0〜%2 歩)")
            .arg(*day.steps)
            .arg(kMaxDaySteps);
    const auto outside = [](const Decimal4& value, const Decimal4& low, const Decimal4& high) {
        return value < low || value > high;
    };
    if (day.weightKg && outside(*day.weightKg, kMinWeightKg, kMaxWeightKg))
        return QStringLiteral("体重 %1 kg は体重としてありえません (%2〜%3 kg)")
            .arg(day.weightKg->toText(), kMinWeightKg.toText(), kMaxWeightKg.toText());
    if (day.bodyFatPercent && outside(*day.bodyFatPercent, kMinBodyFatPercent, kMaxBodyFatPercent))
        return QStringLiteral("体脂肪率 %1 % は体脂肪率としてありえません (%2〜%3 %)")
            .arg(day.bodyFatPercent->toText(), kMinBodyFatPercent.toText(),
                 kMaxBodyFatPercent.toText());
    return {};
}

}  // namespace imports
