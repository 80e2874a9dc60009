// libFuzzer target: the import's readers must never crash, hang or read past what they hold,
// whatever a file brings. The first byte chooses the door, the rest is the file:
//   0 cell values (a date, steps, a weight, a body fat as a spreadsheet's cell)
//   1 a CSV file, 2 Fitbit's minute records (JSON), 3 a zip export, 4 Apple Health's XML,
//   5 any file, as the command line's --import reads it (its kind told by what it holds).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "core/apperror.h"
#include "imports/cellvalues.h"
#include "imports/importrun.h"
#include "imports/importsources.h"

namespace {
const char* const kNames[] = {"cells.txt",  "data.csv",   "steps-2026-11-01.json",
                              "export.zip", "export.xml", "records"};

void readCells(const QString& text) {
    (void)imports::readCellDay(text);
    (void)imports::readCellSteps(text);
    (void)imports::splitCsvLine(text);
    for (const imports::Quantity quantity : {imports::Quantity::Weight, imports::Quantity::BodyFat})
        (void)imports::readCellQuantity(text, quantity, false, imports::kKilograms);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int door = data[0] % 6;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    if (door == 0) {
        readCells(QString::fromUtf8(bytes));
        return 0;
    }
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QString::fromLatin1(kNames[door]));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    try {
        (void)imports::readSource(path, {});
    } catch (const AppError&) {
    } catch (const imports::Cancelled&) {
    }
    return 0;
}
