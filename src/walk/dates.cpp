#include "walk/dates.h"

#include "core/conversions.h"
#include "core/textforms.h"

namespace {
struct DateParts {
    int year;
    int month;
    int day;
};

DateParts readParts(const QString& text) {
    const int year = conv::toInt(text.mid(0, 4));
    const int month = conv::toInt(text.mid(5, 2));
    const int day = conv::toInt(text.mid(8, 2));
    return {year, month, day};
}
}  // namespace

QString DateText(const QDate& date) { return textforms::dateText(date); }

QString WeekdayText(const QDate& date) {
    static const QString kNames[] = {
        QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
        QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土")};
    return kNames[date.dayOfWeek() % 7];  // Qt counts Monday as 1 and Sunday as 7
}

QString YearMonthText(const QString& dateText) { return dateText.left(7); }

int CalcDateInt(const QString& dateText) {
    const DateParts p = readParts(dateText);
    return p.year * 10000 + p.month * 100 + p.day;
}

int CalcAge(const QString& birthdayText, const QString& dayText) {
    const DateParts birth = readParts(birthdayText);
    const DateParts day = readParts(dayText);
    int age = day.year - birth.year;
    if (birth.month > day.month || (birth.month == day.month && day.day < birth.day)) --age;
    return age;
}
