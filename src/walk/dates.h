#pragma once

#include <QDate>
#include <QString>

// A day travels as its DateText, "yyyy/MM/dd", read at fixed character positions.
QString DateText(const QDate& date);
// Japanese short weekday name, whatever the machine's locale: 日 月 火 水 木 金 土.
QString WeekdayText(const QDate& date);
// The first seven characters of a DateText: "yyyy/MM".
QString YearMonthText(const QString& dateText);

// year × 10000 + month × 100 + day, read from characters 1–4, 6–7 and 9–10.
// Throws AppError ("'%s' は整数ではありません") when a part does not convert.
int CalcDateInt(const QString& dateText);
// Whole years from the birthday to the day; the age goes up on the birthday itself.
int CalcAge(const QString& birthdayText, const QString& dayText);
