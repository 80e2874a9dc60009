#include "walk/selectedday.h"

#include "walk/dates.h"

DayTexts deriveDayTexts(const QDate& day, const QString& birthdayText) {
    DayTexts t;
    t.dateText = DateText(day);
    t.youbi = WeekdayText(day);
    t.age = QString::number(CalcAge(birthdayText, t.dateText));
    t.dateInt = QString::number(CalcDateInt(t.dateText));
    t.ym = YearMonthText(t.dateText);
    return t;
}

InputLockState inputLockState(const QString& recordChaCount, const QString& profileChaCount,
                              const QString& useWeight, const QString& useBfp) {
    InputLockState s;
    s.locked = !recordChaCount.isEmpty() && recordChaCount != profileChaCount;
    s.weightEditableColour = useWeight == u"1";
    s.bfpEditableColour = useBfp == u"1";
    s.weightEnabled = !s.locked && s.weightEditableColour;
    s.bfpEnabled = !s.locked && s.bfpEditableColour;
    return s;
}
