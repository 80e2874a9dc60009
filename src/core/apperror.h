#pragma once

#include <QString>
#include <exception>

// A failure that ends the running handler and is shown to the user in the error box.
// The message is the user-facing Japanese text, without the trailing full stop the box adds.
class AppError : public std::exception {
  public:
    explicit AppError(QString message);
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

  private:
    QString message_;
    QByteArray utf8_;
};

// Another running program already uses the database: the start ends without writing.
class DatabaseInUse : public AppError {
  public:
    using AppError::AppError;
};

// The messages of failed conversions and arithmetic, worded as users of Japanese Windows
// programs know them.
namespace errors {
AppError notInteger(const QString& text);
AppError notDecimal(const QString& text);
AppError notDate(const QString& text);
AppError divisionByZero();
AppError invalidOperation();
AppError outOfRange(const QString& what);
// A value that cannot be negative, such as steps or a weight.
AppError negative(const QString& what);
// A value read from the database that no entry could have stored.
AppError damagedValue(const QString& stored);
}  // namespace errors
