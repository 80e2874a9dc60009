/*
 * Words the failures the user sees. The functions in errors only build and return an AppError;
 * throwing it is left to the caller. Text quoted from input or from the database is shortened on
 * the way in.
 */
#include "core/apperror.h"

// The UTF-8 bytes are kept because what() hands out a pointer into them. They are made from
// message_, which is declared first, and not from the parameter already moved from.
AppError::AppError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

namespace errors {
namespace {
// A pasted text may be very long; the message shows its beginning.
QString shown(const QString& text) {
    constexpr qsizetype kMax = 40;
    // A text of 40 units stays whole; one of 41 becomes its first 40 and the ellipsis.
    return text.size() <= kMax ? text : text.left(kMax) + QStringLiteral("…");
}
}  // namespace

AppError notInteger(const QString& text) {
    return AppError(QStringLiteral("'%1' は整数ではありません").arg(shown(text)));
}
AppError notDecimal(const QString& text) {
    return AppError(QStringLiteral("'%1' は浮動小数点数ではありません").arg(shown(text)));
}
AppError notDate(const QString& text) {
    return AppError(QStringLiteral("'%1' は日付ではありません").arg(shown(text)));
}
AppError negative(const QString& what) {
    return AppError(QStringLiteral("%1には 0 以上の値を入力してください").arg(what));
}
AppError damagedValue(const QString& stored) {
    return AppError(
        QStringLiteral(
            "データベースに記録できない値 '%1' があります。データベースファイルが壊れているか、"
            "ほかのプログラムで書き換えられています")
            .arg(shown(stored)));
}
AppError divisionByZero() { return AppError(QStringLiteral("0 による浮動小数点数除算")); }
AppError invalidOperation() { return AppError(QStringLiteral("不正な浮動小数点数演算命令")); }
AppError outOfRange(const QString& what) {
    return AppError(QStringLiteral("%1が大きすぎて記録できません").arg(what));
}
}  // namespace errors
