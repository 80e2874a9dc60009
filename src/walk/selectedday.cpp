#include "walk/selectedday.h"

#include "walk/dates.h"

int dateKeyOf(const QDate& day) { return day.year() * 10000 + day.month() * 100 + day.day(); }

int ageOn(const std::optional<QDate>& birthday, const QDate& day) {
    return CalcAge(birthday ? DateText(*birthday) : QString(), DateText(day));
}

DayTexts deriveDayTexts(const QDate& day, const std::optional<QDate>& birthday) {
    DayTexts t;
    t.dateText = DateText(day);
    t.youbi = WeekdayText(day);
    t.age = QString::number(ageOn(birthday, day));
    t.dateInt = QString::number(dateKeyOf(day));
    t.ym = YearMonthText(t.dateText);
    return t;
}

InputLockState inputLockState(const std::optional<qint64>& recordChallenge, int profileChallenge,
                              bool useWeight, bool useBfp) {
    InputLockState s;
    s.locked = recordChallenge && *recordChallenge != profileChallenge;
    s.weightEditableColour = useWeight;
    s.bfpEditableColour = useBfp;
    s.weightEnabled = !s.locked && useWeight;
    s.bfpEnabled = !s.locked && useBfp;
    return s;
}
