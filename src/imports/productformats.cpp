// Each product's export as a format: what tells its files, and its rules. The readers do the
// reading; a format says which reader a file goes to and what the product's own rules are.
#include "core/apperror.h"
#include "imports/formats.h"
#include "imports/importrun.h"

namespace imports {

namespace {
SourceRead readCsvFile(const Probe& file, const ReadOptions& options, const Progress& progress) {
    // The header the probe found is the one asked for when nothing is asked: not read again.
    const bool asFound =
        options.encoding == Encoding::Auto && options.headerLine == 0 && !options.columns;
    const CsvLayout* found = asFound ? file.csvLayout() : nullptr;
    return readCsv(Input::file(file.path()), found ? *found : csvLayout(file.path(), options),
                   progress);
}

SourceRead readZip(const Probe& file, const ReadOptions& options, const Progress& progress) {
    if (auto read = readZipExport(file.path(), progress, options.clock)) return *std::move(read);
    throw AppError(QStringLiteral("\"%1\" を読めません").arg(file.path()));
}

bool holdsEntriesOf(const Probe& file, ZipProduct product) {
    if (!file.isZip()) return false;
    for (const QString& entry : file.zipEntries())
        if (zipProductOf(entry) == product) return true;
    return false;
}

// The first bytes name each of the keys (a JSON file's first record).
bool startNames(const Probe& file, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (!file.start().contains(QByteArray("\"") + key + '"')) return false;
    return true;
}

// A product whose files are CSV: told by its header, read by the CSV reader with its rules.
class CsvProduct : public Format {
  public:
    bool recognises(const Probe& file) const override {
        const CsvLayout* layout = file.csvLayout();
        return layout && layout->product == this;
    }
    SourceRead read(const Probe& file, const ReadOptions& options,
                    const Progress& progress) const override {
        return readCsvFile(file, options, progress);
    }

  protected:
    static bool named(CsvLayout& layout, const QString& format) {
        layout.format = format;
        return true;
    }
};

class AppleHealth : public Format {
  public:
    QString name() const override { return QStringLiteral("Apple Health (ヘルスケア)"); }
    QString patterns() const override { return QStringLiteral("*.zip *.xml"); }
    // The XML, or a zip holding export.xml (in apple_health_export/, where the phone puts it),
    // or, of no other product's entries, an XML file of another name.
    bool recognises(const Probe& file) const override {
        if (file.isXml()) return true;
        if (!file.isZip()) return false;
        bool xml = false, others = false;
        for (const QString& entry : file.zipEntries()) {
            if (entry == u"export.xml" || entry.endsWith(u"/export.xml") ||
                entry.startsWith(u"apple_health_export/"))
                return true;
            xml = xml || entry.endsWith(u".xml", Qt::CaseInsensitive);
            others = others || zipProductOf(entry) != ZipProduct::None;
        }
        return xml && !others;
    }
    SourceRead read(const Probe& file, const ReadOptions&,
                    const Progress& progress) const override {
        return readAppleHealth(file.path(), progress);
    }
};

class SamsungHealth : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("Samsung Health"); }
    QString patterns() const override { return QStringLiteral("*.csv"); }
    // Its daily files: the day as day_time, one row a source and day, the source named by
    // source_type (the step trend) or deviceuuid (the pedometer's day summary). Its
    // measurements: start_time in UTC with the place's offset in time_offset.
    bool shapesCsv(CsvLayout& layout, const QString&) const override {
        const QStringList bare = bareHeaderNames(layout.header);
        CsvColumns& c = layout.columns;
        const QString date = bare.value(c.date);
        if (date == u"day time") {
            c.sourceType = static_cast<int>(bare.indexOf(QStringLiteral("source type")));
            if (c.sourceType >= 0)
                return named(layout, QStringLiteral("Samsung Health の歩数 (step_daily_trend)"));
            c.sourceType = static_cast<int>(bare.indexOf(QStringLiteral("deviceuuid")));
            if (c.sourceType >= 0)
                return named(layout,
                             QStringLiteral("Samsung Health の歩数 (pedometer_day_summary)"));
            return false;
        }
        if (date == u"start time" && bare.contains(QStringLiteral("time offset"))) {
            c.utcOffset = static_cast<int>(bare.indexOf(QStringLiteral("time offset")));
            return named(layout, QStringLiteral("Samsung Health の測定 (weight など)"));
        }
        return false;
    }
};

class GoogleFit : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("Google Fit"); }
    QString patterns() const override { return QStringLiteral("*.csv"); }
    bool shapesCsv(CsvLayout& layout, const QString&) const override {
        const QStringList bare = bareHeaderNames(layout.header);
        return bare.value(0) == u"date" && bare.contains(QStringLiteral("move minutes count")) &&
               named(layout, QStringLiteral("Google Fit の日ごとの記録"));
    }
};

class OpenScale : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("openScale"); }
    QString patterns() const override { return QStringLiteral("*.csv"); }
    bool shapesCsv(CsvLayout& layout, const QString&) const override {
        const QStringList bare = bareHeaderNames(layout.header);
        return bare.value(0) == u"datetime" && bare.value(1) == u"weight" &&
               named(layout, QStringLiteral("openScale"));
    }
};

class Gadgetbridge : public Format {
  public:
    QString name() const override { return QStringLiteral("Gadgetbridge"); }
    QString patterns() const override { return QStringLiteral("Gadgetbridge *.db"); }
    // An SQLite database other than Health Connect's; its reader refuses any without
    // Gadgetbridge's sample tables.
    bool recognises(const Probe& file) const override {
        return file.isSqlite() && !isHealthConnectExport(file.fileName());
    }
    SourceRead read(const Probe& file, const ReadOptions&,
                    const Progress& progress) const override {
        return readGadgetbridge(file.path(), progress);
    }
};

class Dashboard : public CsvProduct {
  public:
    QString name() const override {
        return QStringLiteral("ダッシュボードの書き出し (Fitbit 形式)");
    }
    QString patterns() const override { return QStringLiteral("*.csv"); }
    // Its Activities table (below a title line, beside other tables).
    bool shapesCsv(CsvLayout& layout, const QString&) const override {
        const QStringList bare = bareHeaderNames(layout.header);
        return bare.mid(0, 3) == QStringList{"date", "calories burned", "steps"} &&
               named(layout,
                     QStringLiteral("ダッシュボードの書き出し (Fitbit 形式) の Activities"));
    }
};

class Withings : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("Withings (Health Mate)"); }
    QString patterns() const override { return QStringLiteral("*.zip *.csv"); }
    bool recognises(const Probe& file) const override {
        return holdsEntriesOf(file, ZipProduct::Withings) || CsvProduct::recognises(file);
    }
    SourceRead read(const Probe& file, const ReadOptions& options,
                    const Progress& progress) const override {
        return file.isZip() ? readZip(file, options, progress)
                            : readCsvFile(file, options, progress);
    }
    // aggregates_steps.csv names its steps "value": only the file's name says what they count.
    bool shapesCsv(CsvLayout& layout, const QString& fileName) const override {
        const QStringList bare = bareHeaderNames(layout.header);
        if (fileName == u"aggregates_steps.csv" && bare == QStringList{"date", "value"}) {
            layout.columns.steps = 1;
            return named(layout, QStringLiteral("Withings の歩数 (aggregates_steps.csv)"));
        }
        return bare.value(0) == u"date" && bare.value(1) == u"weight" &&
               bare.contains(QStringLiteral("fat mass")) &&
               bare.contains(QStringLiteral("bone mass")) &&
               named(layout, QStringLiteral("Withings の体重 (weight.csv)"));
    }
};

class TakeoutFitbit : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("Google Takeout の Fitbit"); }
    QString patterns() const override { return QStringLiteral("*.zip *.json *.csv"); }
    // Its zip; its minute records ({"dateTime", "value"}) and weight logs ({"logId", "weight"});
    // its steps_*.csv.
    bool recognises(const Probe& file) const override {
        if (file.isJson())
            return startNames(file, {"dateTime", "value"}) || startNames(file, {"logId", "weight"});
        return holdsEntriesOf(file, ZipProduct::Fitbit) || CsvProduct::recognises(file);
    }
    SourceRead read(const Probe& file, const ReadOptions& options,
                    const Progress& progress) const override {
        if (file.isJson()) return readJsonExport(Input::file(file.path()), progress, options.clock);
        return file.isZip() ? readZip(file, options, progress)
                            : readCsvFile(file, options, progress);
    }
    bool shapesCsv(CsvLayout& layout, const QString&) const override {
        return bareHeaderNames(layout.header) == QStringList{"timestamp", "steps"} &&
               named(layout, QStringLiteral("Google Takeout の Fitbit 歩数 (steps_*.csv)"));
    }
};

class GarminConnect : public Format {
  public:
    QString name() const override { return QStringLiteral("Garmin Connect"); }
    QString patterns() const override { return QStringLiteral("*.zip *.json"); }
    bool recognises(const Probe& file) const override {
        return (file.isJson() && startNames(file, {"calendarDate", "totalSteps"})) ||
               holdsEntriesOf(file, ZipProduct::Garmin);
    }
    SourceRead read(const Probe& file, const ReadOptions& options,
                    const Progress& progress) const override {
        if (file.isJson()) return readJsonExport(Input::file(file.path()), progress, options.clock);
        return readZip(file, options, progress);
    }
};

class HealthConnect : public Format {
  public:
    QString name() const override { return QStringLiteral("Android Health Connect"); }
    QString patterns() const override { return QStringLiteral("*.zip *.db"); }
    bool recognises(const Probe& file) const override {
        return (file.isSqlite() && isHealthConnectExport(file.fileName())) ||
               holdsEntriesOf(file, ZipProduct::HealthConnect);
    }
    SourceRead read(const Probe& file, const ReadOptions& options,
                    const Progress& progress) const override {
        if (file.isZip()) return readZip(file, options, progress);
        return readHealthConnect(file.path(), QStringLiteral("\"%1\"").arg(file.path()), progress);
    }
};

class ZeppLife : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("Zepp Life / Mi Fitness"); }
    QString patterns() const override { return QStringLiteral("*.csv"); }
    bool shapesCsv(CsvLayout& layout, const QString&) const override {
        const QStringList bare = bareHeaderNames(layout.header);
        if (bare.value(0) == u"time" && bare.contains(QStringLiteral("fatrate"))) {
            layout.zone = WrittenZone::Utc;  // its body readings' times are UTC
            return named(layout, QStringLiteral("Zepp Life / Mi Fitness の体組成 (BODY)"));
        }
        if (bare == QStringList{"date", "time", "steps"})
            return named(layout,
                         QStringLiteral("Zepp Life / Mi Fitness の分ごとの歩数 (ACTIVITY_MINUTE)"));
        return bare.mid(0, 4) == QStringList{"date", "steps", "distance", "rundistance"} &&
               named(layout, QStringLiteral("Zepp Life / Mi Fitness の日ごとの歩数 (ACTIVITY)"));
    }
};

class OmronConnect : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("OMRON connect"); }
    QString patterns() const override { return QStringLiteral("*.csv"); }
    bool shapesCsv(CsvLayout& layout, const QString&) const override {
        return bareHeaderNames(layout.header).value(0) == u"measurement date" &&
               named(layout, QStringLiteral("OMRON connect の CSV"));
    }
};

class TanitaHealthPlanet : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("TANITA Health Planet"); }
    QString patterns() const override { return QStringLiteral("*.csv"); }
    // Code page 932, its day as 測定日 and its time beside it.
    bool shapesCsv(CsvLayout& layout, const QString&) const override {
        const QStringList bare = bareHeaderNames(layout.header);
        return layout.encoding == Encoding::Cp932 &&
               bare.mid(0, 2) == QStringList{"測定日", "時刻"} && layout.columns.weight >= 0 &&
               named(layout, QStringLiteral("TANITA Health Planet の CSV"));
    }
};

// Any other CSV: its columns proposed from their names, the user's to change; a guess it
// cannot make (two columns that could each be the steps) is asked, never made.
class Spreadsheet : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("表計算・体重計・歩数計の CSV"); }
    QString patterns() const override { return QStringLiteral("*.csv *.tsv *.txt"); }
    bool recognises(const Probe& file) const override {
        const CsvLayout* layout = file.csvLayout();
        return file.isText() && (!layout || !layout->product);
    }
};

class OwnExport : public CsvProduct {
  public:
    QString name() const override { return QStringLiteral("Zeltamora 自身の CSV 出力"); }
    QString patterns() const override { return QStringLiteral("*.csv"); }
    bool shapesCsv(CsvLayout& layout, const QString&) const override {
        return layout.ownExport && named(layout, QStringLiteral("この記録の書き出し"));
    }
};
}  // namespace

const std::vector<std::unique_ptr<const Format>>& formats() {
    static const std::vector<std::unique_ptr<const Format>> all = [] {
        std::vector<std::unique_ptr<const Format>> list;
        list.push_back(std::make_unique<AppleHealth>());
        list.push_back(std::make_unique<SamsungHealth>());
        list.push_back(std::make_unique<GoogleFit>());
        list.push_back(std::make_unique<OpenScale>());
        list.push_back(std::make_unique<Gadgetbridge>());
        list.push_back(std::make_unique<Dashboard>());
        list.push_back(std::make_unique<Withings>());
        list.push_back(std::make_unique<TakeoutFitbit>());
        list.push_back(std::make_unique<GarminConnect>());
        list.push_back(std::make_unique<HealthConnect>());
        list.push_back(std::make_unique<ZeppLife>());
        list.push_back(std::make_unique<OmronConnect>());
        list.push_back(std::make_unique<TanitaHealthPlanet>());
        list.push_back(std::make_unique<Spreadsheet>());
        list.push_back(std::make_unique<OwnExport>());
        return list;
    }();
    return all;
}

}  // namespace imports
