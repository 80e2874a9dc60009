#include "support/fixtures.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>

#include "store/schema.h"

TestFolder::TestFolder() {
    if (!QFile::copy(QStringLiteral(ZELTAMORA_SHIPPED_DB), databasePath()))
        qFatal("cannot copy the shipped database");
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
}

QString TestFolder::databasePath() const {
    return dir_.filePath(QString::fromLatin1(schema::kDatabaseFileName));
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList sqlOn(const QString& databasePath, const QString& statement) {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("fixture-%1").arg(++counter);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        if (!db.open()) qFatal("cannot open fixture database");
        QSqlQuery q(db);
        if (!q.exec(statement)) qFatal("%s", qPrintable(q.lastError().text() + u' ' + statement));
        while (q.next())
            rows << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}
