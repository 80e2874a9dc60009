// Builds the database file that ships with the program: the route's points from a CSV file
// and the initial profile row. An existing database file is never replaced, so a user's data
// in the build folder survives every rebuild.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "core/apperror.h"
#include "core/conversions.h"
#include "store/database.h"
#include "store/recordstore.h"
#include "walk/computations.h"

namespace {
void fillRoute(Database& db, const QString& csvPath) {
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(QStringLiteral("cannot read %1").arg(csvPath));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    const QStringList header = in.readLine().split(u',');
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty()) continue;
        const QStringList cells = line.split(u',');
        if (cells.size() != header.size())
            throw AppError(QStringLiteral("bad route line: %1").arg(line));
        Params params;
        for (qsizetype i = 0; i < header.size(); ++i) {
            const QString& name = header[i];
            if (name == u"stn_number")
                params.emplace_back(name, conv::toInt(cells[i]));
            else if (name == u"distance" || name == u"during_distance")
                params.emplace_back(name, conv::toDecimal4(cells[i]));
            else
                params.emplace_back(name, cells[i]);
        }
        db.execute(queries::routeInsert(), params);
    }
}

void addInitialProfile(Database& db) {
    constexpr int kStride = 70;
    constexpr int kTarget = 8000;
    ProfileWrite profile;
    profile.birthday = QDate(1970, 5, 5);
    profile.heigh = Decimal4::fromInteger(170);
    profile.weight = Decimal4::fromInteger(65);
    profile.pace = kStride;
    profile.targetFootstep = kTarget;
    profile.targetKm = walkcalc::targetKm(Stride(kStride), StepTarget(kTarget)).value;
    profile.challengeFootstep = walkcalc::wholeRouteSteps(Stride(kStride));
    profile.useWeight = 1;
    profile.useBfp = 1;
    insertProfile(db, profile, 1);  // never saved yet: no save time
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: makedb ROUTE.csv DATABASE\n");
        return 2;
    }
    const QString target = args[2];
    if (QFileInfo::exists(target)) return 0;  // keep the user's data

    // Build beside the target and rename at the end, so an interrupted build leaves no
    // half-made database behind.
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    try {
        {
            auto db = Database::createNew(partial);
            Transaction tx(*db);
            fillRoute(*db, args[1]);
            addInitialProfile(*db);
            tx.commit();
        }
        if (!QFile::rename(partial, target))
            throw AppError(QStringLiteral("cannot create %1").arg(target));
    } catch (const AppError& e) {
        QFile::remove(partial);
        std::fprintf(stderr, "makedb: %s\n", e.what());
        return 1;
    }
    return 0;
}
