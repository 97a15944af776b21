/*
 * Converts a saved view to JSON and back. The writer gathers the data file, the view and the
 * export settings in one object and then splices the version key in at the front of the text. The
 * way back checks the raw bytes first, then the JSON, then the version, and only then hands the
 * object to readData(), readView() and readExport() in turn. These share one Reader, which keeps
 * the first complaint, and a failure in one stops the rest. The key tables serve both directions,
 * so a switch or number added there is written and read alike.
 */
#include "scene/ViewJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using kestrov::kViewFormat;

// The dimensions' keys, in the order of PlotView::columns (the command line's --log names them
// alike).
const char* const kDimensionKeys[PlotView::kDimensions] = { "x", "y", "z", "color", "size" };

// The view's switches: one line each.
struct FlagKey
{
    const char* key;
    bool PlotView::*field;
};
// The member pointers let one loop write the switches and another read them; a key renamed here is
// no longer found in existing files, which then get the default.
const FlagKey kViewFlags[] = {
    { "scaleToCube", &PlotView::scaleToCube },
    { "tinySymbols", &PlotView::tiny },
    { "hideCoordinates", &PlotView::hideCoordinates },
};

// The export settings: whole numbers within their limits, and switches.
struct NumberKey
{
    const char* key;
    int ExportSettings::*field;
    int low;
    int high;
};
// The limits are inclusive and are checked on reading only; viewToJson() writes whatever the
// settings hold.
const NumberKey kExportNumbers[] = {
    { "width", &ExportSettings::width, kestrov::kMinPictureSide, kestrov::kMaxPictureSide },
    { "height", &ExportSettings::height, kestrov::kMinPictureSide, kestrov::kMaxPictureSide },
    { "quality", &ExportSettings::quality, 1, 100 },
};
struct ExportFlagKey
{
    const char* key;
    bool ExportSettings::*field;
};
const ExportFlagKey kExportFlags[] = {
    { "white", &ExportSettings::white },
    { "square", &ExportSettings::square },
};
// A picture format's name: a few lower-case letters.
constexpr int kMaxFormatChars = 8;
// The data file's checksum: CRC-32 in hex.
constexpr int kCrcDigits = 8;
// Column numbers of a view: counted from 1, at most a table's column count could be.
constexpr double kMaxColumnNumber = double(std::numeric_limits<int>::max());

// JSON numbers are doubles. Widening a float is exact, so readFloat() can narrow the value to the
// same float again.
QJsonArray floats(const std::array<float, 3>& v)
{
    return { double(v[0]), double(v[1]), double(v[2]) };
}

// Columns are counted from 0 in memory and from 1 in the file: number 0 is written as "column": 1,
// and readColumn() subtracts the 1 again. A negative number means that none is known and is left
// out.
QJsonValue columnJson(const ColumnRef& ref)
{
    if (ref.none())
        return QJsonValue::Null;
    QJsonObject o;
    if (!ref.label.empty())
        o.insert("label", QString::fromLatin1(ref.label.data(), qsizetype(ref.label.size())));
    if (ref.number >= 0)
        o.insert("column", ref.number + 1);
    return o;
}

// A bound with a text is written as a string and any other as a number; readBound() tells the two
// apart by the JSON type.
QJsonValue boundJson(double value, const QString& text)
{
    return text.isEmpty() ? QJsonValue(value) : QJsonValue(text);
}

// ---------------------------------------------------------------------------------------------
// Reading: each reader takes the value of a key and its path ("camera.zoom") for the complaint.

class Reader
{
public:
    bool failed() const { return !m_error.ok(); }
    const ViewError& error() const { return m_error; }

    // Keeps the first complaint only, so the innermost and most exact path survives when a caller
    // fails again with a broader one. It returns false so that a reader can end with "return
    // fail(where)".
    bool fail(const QString& where)
    {
        if (!failed())
            m_error = ViewError(ViewError::Malformed, where);
        return false;
    }

    // As in the readers below, a missing key is a success that leaves out untouched, so the
    // caller's default stands. A null is not missing here and fails as a wrong type.
    bool readBool(const QJsonValue& v, const QString& where, bool& out)
    {
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return fail(where);
        out = v.toBool();
        return true;
    }

    bool readInt(const QJsonValue& v, const QString& where, int low, int high, int& out)
    {
        if (v.isUndefined())
            return true;
        // A value that is no number becomes NaN, and the range test is written as a negation so
        // that NaN fails it. The range comes before the cast, which keeps int(d) within int. For
        // the quality, 90 passes while 90.5, 0 and "90" fail.
        const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
        if (!v.isDouble() || !(d >= low && d <= high) || d != std::floor(d))
            return fail(where);
        out = int(d);
        return true;
    }

    bool readDouble(const QJsonValue& v, const QString& where, double& out)
    {
        if (v.isUndefined())
            return true;
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return fail(where);
        out = v.toDouble();
        return true;
    }

    // A float of the 3D library: finite in single precision too.
    bool readFloat(const QJsonValue& v, const QString& where, float& out)
    {
        double d = 0.0;
        if (v.isUndefined())
            return true;
        // 1e39 is a finite double but lies beyond the largest float, about 3.4e38, so it has to be
        // tested again after narrowing.
        if (!readDouble(v, where, d) || !std::isfinite(float(d)))
            return fail(where);
        out = float(d);
        return true;
    }

    bool readPoint(const QJsonValue& v, const QString& where, std::array<float, 3>& out)
    {
        if (v.isUndefined())
            return true;
        // toArray() gives an empty array for any other type, so the size test is harmless before
        // the type is known. With three elements present none can be undefined, and readFloat()
        // never skips one. A bad element can leave out half filled; viewFromJson() then drops the
        // whole view.
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != 3)
            return fail(where);
        for (int i = 0; i < 3; ++i) {
            if (!readFloat(a[i], where, out[std::size_t(i)]))
                return false;
        }
        return true;
    }

    bool readString(const QJsonValue& v, const QString& where, QString& out)
    {
        if (v.isUndefined())
            return true;
        if (!v.isString())
            return fail(where);
        out = v.toString();
        return true;
    }

    bool readObject(const QJsonValue& v, const QString& where, QJsonObject& out)
    {
        // Null counts as missing here. The caller's object stays empty, each lookup in it is
        // undefined, and so the defaults below it stand too.
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isObject())
            return fail(where);
        out = v.toObject();
        return true;
    }

    bool readColumn(const QJsonValue& v, const QString& where, ColumnRef& out)
    {
        // Unlike the other readers this one resets out first: a missing or null column means no
        // column, not the value held before.
        out = ColumnRef();
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isObject())
            return fail(where);
        const QJsonObject o = v.toObject();
        QString label;
        if (!readString(o.value("label"), where + ".label", label))
            return false;
        // Labels are Latin-1 bytes; a character beyond them names no column a table can have.
        out.label = label.toLatin1().toStdString();
        // Asking contains() first lets the number be absent but not null or of a wrong type. The
        // file's 1 becomes 0 and its 3 becomes 2; 0 and 2.5 are refused.
        if (o.contains("column")) {
            const double d = o.value("column").toDouble(0.0);
            if (!o.value("column").isDouble() || !(d >= 1.0 && d <= kMaxColumnNumber) || d != std::floor(d))
                return fail(where + ".column");
            out.number = int(d) - 1;
        }
        // An object has to name a column. An empty one is refused, and so is a filter that holds
        // nothing but its bounds.
        if (out.none())
            return fail(where);
        return true;
    }

    // Both bounds of a filter are required, so a missing one fails instead of keeping a default.
    // An empty string fails as well, because an empty text is what marks a bound as a number.
    bool readBound(const QJsonValue& v, const QString& where, double& value, QString& text)
    {
        if (v.isString()) {
            text = v.toString();
            return !text.isEmpty() || fail(where);
        }
        if (v.isUndefined())
            return fail(where);
        return readDouble(v, where, value);
    }

private:
    ViewError m_error;
};

// Fills view key by key and returns at the first failure, which leaves it half filled; the caller
// must check failed() and discard it. When several keys are wrong, the order of the blocks decides
// which one is reported.
void readView(Reader& r, const QJsonObject& root, PlotView& view)
{
    QJsonObject columns;
    if (!r.readObject(root.value("columns"), "columns", columns))
        return;
    for (int d = 0; d < PlotView::kDimensions; ++d) {
        const QString key = QLatin1String(kDimensionKeys[d]);
        if (!r.readColumn(columns.value(key), "columns." + key, view.columns[std::size_t(d)]))
            return;
    }

    const QJsonValue log = root.value("log");
    if (!log.isUndefined()) {
        if (!log.isArray()) {
            r.fail("log");
            return;
        }
        // Each name is looked up among the dimension keys: ["x", "color"] sets log[0] and log[3].
        // An element that is no string turns into an empty name, matches no key and fails. A name
        // given twice does no harm.
        for (const QJsonValue& name : log.toArray()) {
            int d = 0;
            while (d < PlotView::kDimensions && name.toString() != QLatin1String(kDimensionKeys[d]))
                ++d;
            if (d == PlotView::kDimensions) {
                r.fail("log");
                return;
            }
            view.log[std::size_t(d)] = true;
        }
    }

    QString map;
    if (!r.readString(root.value("colormap"), "colormap", map))
        return;
    // An empty name is treated like a missing one and keeps the default map; an unknown name is an
    // error.
    if (!map.isEmpty() && !kestrov::colorMapByName(map.toStdString(), view.colorMap)) {
        r.fail("colormap");
        return;
    }

    const QJsonValue marks = root.value("marks");
    if (!marks.isUndefined()) {
        const QJsonArray a = marks.toArray();
        if (!marks.isArray() || a.size() != PlotView::kAxes) {
            r.fail("marks");
            return;
        }
        for (int i = 0; i < PlotView::kAxes; ++i) {
            if (!r.readInt(a[i], "marks", 0, kestrov::kMaxMarks, view.marks[std::size_t(i)]))
                return;
        }
    }

    for (const FlagKey& flag : kViewFlags) {
        if (!r.readBool(root.value(flag.key), flag.key, view.*flag.field))
            return;
    }

    const QJsonValue filters = root.value("filters");
    if (!filters.isUndefined()) {
        if (!filters.isArray()) {
            r.fail("filters");
            return;
        }
        for (const QJsonValue& f : filters.toArray()) {
            if (!f.isObject()) {
                r.fail("filters");
                return;
            }
            const QJsonObject o = f.toObject();
            FilterRange range;
            // A filter is one flat object, with the column's own keys beside "from" and "to", so
            // the whole object goes to readColumn(). Its complaints then read "filters.label" or
            // "filters.column".
            if (!r.readColumn(o, "filters", range.column)
                || !r.readBound(o.value("from"), "filters.from", range.from, range.fromText)
                || !r.readBound(o.value("to"), "filters.to", range.to, range.toText))
                return;
            // Only two numbers can be compared here; once either bound is a text, the order is
            // left unchecked. From 5 to 3 is refused, from 5 to 5 is allowed.
            if (range.fromText.isEmpty() && range.toText.isEmpty() && range.from > range.to) {
                r.fail("filters.from");
                return;
            }
            view.filters.push_back(range);
        }
    }

    QJsonObject light;
    if (!r.readObject(root.value("light"), "light", light))
        return;
    QString place;
    if (!r.readString(light.value("place"), "light.place", place))
        return;
    // A missing or empty place means the camera; any other unknown name is refused rather than
    // replaced by a default.
    if (place == QLatin1String("centre"))
        view.light.place = LightView::Centre;
    else if (place.isEmpty() || place == QLatin1String("camera"))
        view.light.place = LightView::Camera;
    else {
        r.fail("light.place");
        return;
    }
    if (!r.readPoint(light.value("position"), "light.position", view.light.position)
        || !r.readPoint(light.value("reference"), "light.reference", view.light.reference))
        return;
    // A light at the camera has no place of its own: a position given with it means nothing, and
    // the view reads as the same view however it was written.
    if (view.light.place == LightView::Camera)
        view.light.position = {};

    QJsonObject camera;
    if (!r.readObject(root.value("camera"), "camera", camera))
        return;
    CameraView& c = view.camera;
    const QJsonValue turn = camera.value("turn");
    if (!turn.isUndefined()) {
        const QJsonArray a = turn.toArray();
        // The turn is given whole or not at all: yaw first, then pitch. The fail() below is needed
        // for a wrong type or size; after a failed readDouble() it changes nothing, as the error
        // is already set.
        if (!turn.isArray() || a.size() != 2 || !r.readDouble(a[0], "camera.turn", c.yaw)
            || !r.readDouble(a[1], "camera.turn", c.pitch)) {
            r.fail("camera.turn");
            return;
        }
    }
    if (!r.readDouble(camera.value("roll"), "camera.roll", c.roll)
        || !r.readFloat(camera.value("zoom"), "camera.zoom", c.zoom)
        || !r.readPoint(camera.value("centre"), "camera.centre", c.centre)
        || !r.readFloat(camera.value("distance"), "camera.distance", c.distance))
        return;
    // This runs after the reading, so it also covers a default that was kept because the key was
    // missing.
    if (!(c.zoom >= kestrov::kMinZoom && c.zoom <= kestrov::kMaxZoom)) {
        r.fail("camera.zoom");
        return;
    }
    // Zero has to be refused too, and it can arise from a positive number: 1e-60 is a valid double
    // but becomes 0 as a float.
    if (!(c.distance > 0.0f)) {
        r.fail("camera.distance");
        return;
    }
}

void readExport(Reader& r, const QJsonObject& root, ExportSettings& settings)
{
    QJsonObject o;
    if (!r.readObject(root.value("export"), "export", o))
        return;
    // The path is built from the key, so a width out of range is reported as "export.width".
    for (const NumberKey& n : kExportNumbers) {
        if (!r.readInt(o.value(n.key), QStringLiteral("export.") + n.key, n.low, n.high, settings.*n.field))
            return;
    }
    for (const ExportFlagKey& f : kExportFlags) {
        if (!r.readBool(o.value(f.key), QStringLiteral("export.") + f.key, settings.*f.field))
            return;
    }
    QString format;
    if (!r.readString(o.value("format"), "export.format", format))
        return;
    // Built once, at the first call. "png" passes, while "PNG" or a name of nine letters is
    // refused. An empty or missing format skips the test and leaves the default in place.
    static const QRegularExpression name(QStringLiteral("^[a-z]{1,%1}$").arg(kMaxFormatChars));
    if (!format.isEmpty() && !name.match(format).hasMatch()) {
        r.fail("export.format");
        return;
    }
    if (!format.isEmpty())
        settings.format = format;
}

void readData(Reader& r, const QJsonObject& root, SavedView& saved)
{
    QJsonObject o;
    if (!r.readObject(root.value("data"), "data", o))
        return;
    // A view need not come from a file: viewToJson() leaves "data" out when the file is not known,
    // and an empty object means the same. Once the object holds anything, "file" is required.
    if (o.isEmpty())
        return;
    FileIdentity& data = saved.data;
    if (!r.readString(o.value("file"), "data.file", data.path)
        || !r.readString(o.value("relative"), "data.relative", saved.relativePath))
        return;
    if (data.path.isEmpty()) {
        r.fail("data.file");
        return;
    }
    const QJsonValue size = o.value("size");
    if (!size.isUndefined()) {
        // A double holds whole numbers exactly up to 2^53, about 9.007e15, so sizes within this
        // limit convert to qint64 without loss. The fallback of -1 fails the range test.
        const double d = size.toDouble(-1.0);
        if (!size.isDouble() || !(d >= 0.0 && d <= 9.0e15) || d != std::floor(d)) {
            r.fail("data.size");
            return;
        }
        data.size = qint64(d);
    }
    QString modified;
    if (!r.readString(o.value("modified"), "data.modified", modified))
        return;
    if (!modified.isEmpty()) {
        data.modified = QDateTime::fromString(modified, Qt::ISODateWithMs);
        if (!data.modified.isValid()) {
            r.fail("data.modified");
            return;
        }
        // Kept in UTC, as the writer stores it, so that a time with an offset and the same moment
        // in UTC become equal: 12:00+02:00 turns into 10:00Z.
        data.modified = data.modified.toUTC();
    }
    if (!r.readString(o.value("crc32"), "data.crc32", data.crc32))
        return;
    // Lower-case digits only: the same checksum in capitals is refused.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{%1}$").arg(kCrcDigits));
    if (!data.crc32.isEmpty() && !hex.match(data.crc32).hasMatch()) {
        r.fail("data.crc32");
        return;
    }
}

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works only when its result is converted to a QString; without this variable
    // nothing would be decoded and hasError() could not report anything. A sequence left open at
    // the end is held as state and is not an error.
    [[maybe_unused]] const QString decoded = utf8(bytes);
    return !utf8.hasError();
}

// Whether bytes are no text: a NUL or a byte sequence that is not UTF-8 near their start (a
// sequence cut by the end of that stretch does not count).
bool looksBinary(QByteArrayView bytes)
{
    constexpr qsizetype kLook = 4096;
    const QByteArrayView head = bytes.first(std::min(bytes.size(), kLook));
    return head.contains('\0') || !isUtf8(head);
}

// The line of a byte offset in text, counted from 1.
int lineOf(QByteArrayView text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    return int(text.first(offset).count('\n')) + 1;
}

} // namespace

QByteArray viewToJson(const SavedView& saved, bool compact)
{
    const PlotView& view = saved.view;
    QJsonObject root;

    if (saved.data.known()) {
        QJsonObject data;
        data.insert("file", saved.data.path);
        if (!saved.relativePath.isEmpty())
            data.insert("relative", saved.relativePath);
        // A negative size means unknown and is left out, as are an invalid time and an empty
        // checksum; the reader takes these keys as optional.
        if (saved.data.size >= 0)
            data.insert("size", double(saved.data.size));
        if (saved.data.modified.isValid())
            data.insert("modified", saved.data.modified.toUTC().toString(Qt::ISODateWithMs));
        if (!saved.data.crc32.isEmpty())
            data.insert("crc32", saved.data.crc32);
        root.insert("data", data);
    }

    QJsonObject columns;
    QJsonArray log;
    for (int d = 0; d < PlotView::kDimensions; ++d) {
        // A dimension without a column is written as null instead of being left out, so the file
        // always lists all the dimensions.
        columns.insert(kDimensionKeys[d], columnJson(view.columns[std::size_t(d)]));
        if (view.log[std::size_t(d)])
            log.append(kDimensionKeys[d]);
    }
    root.insert("columns", columns);
    root.insert("log", log);
    root.insert("colormap", kestrov::colorMapName(view.colorMap));
    root.insert("marks", QJsonArray { view.marks[0], view.marks[1], view.marks[2] });
    for (const FlagKey& flag : kViewFlags)
        root.insert(flag.key, view.*flag.field);

    QJsonArray filters;
    for (const FilterRange& f : view.filters) {
        // A filter must have a column: without one columnJson() gives null, toObject() makes that
        // an empty object, and viewFromJson() refuses the text.
        QJsonObject o = columnJson(f.column).toObject();
        o.insert("from", boundJson(f.from, f.fromText));
        o.insert("to", boundJson(f.to, f.toText));
        filters.append(o);
    }
    root.insert("filters", filters);

    QJsonObject light;
    light.insert("place", view.light.place == LightView::Centre ? "centre" : "camera");
    // The position is written only for a light at the centre, since readView() clears it for one
    // at the camera.
    if (view.light.place == LightView::Centre)
        light.insert("position", floats(view.light.position));
    light.insert("reference", floats(view.light.reference));
    root.insert("light", light);

    const CameraView& c = view.camera;
    QJsonObject camera;
    camera.insert("turn", QJsonArray { c.yaw, c.pitch });
    camera.insert("roll", c.roll);
    camera.insert("zoom", double(c.zoom));
    camera.insert("centre", floats(c.centre));
    camera.insert("distance", double(c.distance));
    root.insert("camera", camera);

    QJsonObject exportSettings;
    for (const NumberKey& n : kExportNumbers)
        exportSettings.insert(n.key, saved.exportSettings.*n.field);
    for (const ExportFlagKey& f : kExportFlags)
        exportSettings.insert(f.key, saved.exportSettings.*f.field);
    exportSettings.insert("format", saved.exportSettings.format);
    root.insert("export", exportSettings);

    // The format's key first, ahead of the others that the document writes in the order of their
    // names: a file cut short still tells that it was a view, and its first bytes say so.
    const QByteArray body
        = QJsonDocument(root).toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented);
    // The version is spliced in as text because QJsonObject sorts its keys. Cutting one character
    // drops the "{" of the compact form, cutting two drops the "{" and newline of the indented
    // one, which gives {"kestrov-view":1,"camera":... in the compact case. The comma relies on
    // root never being empty, and the four spaces match Qt's own indentation.
    const QByteArray format = QByteArray::number(kViewFormat);
    if (compact)
        return "{\"" + QByteArray(kestrov::kViewFormatKey) + "\":" + format + "," + body.mid(1);
    return "{\n    \"" + QByteArray(kestrov::kViewFormatKey) + "\": " + format + ",\n" + body.mid(2);
}

ViewError viewFromJson(QByteArrayView text, SavedView& out)
{
    // Starting from a fresh SavedView makes the defaults hold for missing keys and keeps filters
    // of an earlier read from piling up.
    out = SavedView();
    QByteArrayView body = text;
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    body = body.trimmed();
    // Text that does not start like an object is refused either way; looksBinary() only picks the
    // better reason, and the start of the bytes is enough for that.
    if (!body.startsWith('{'))
        return ViewError(looksBinary(text) ? ViewError::Binary : ViewError::NotAView);
    // Tested before the scan and the parse below, so that an oversized text costs neither.
    if (body.size() > kestrov::kMaxViewBytes)
        return ViewError(ViewError::TooLarge);
    // This looks at the whole body, not just its start. A text cut in the middle of a character
    // still passes and goes on to the parser, which can report where it ends.
    if (body.contains('\0') || !isUtf8(body))
        return ViewError(ViewError::Binary);

    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toByteArray(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        // Text that ends before the JSON does: the file was cut short. Only a view's is a view.
        const bool atEnd = parse.offset >= body.size() - 1;
        // There is no parsed object to ask here, so the key is searched for in the raw text. This
        // must come before the atEnd test, or any JSON cut short would be reported as a truncated
        // view.
        if (!body.contains(kestrov::kViewFormatKey))
            return ViewError(ViewError::NotAView);
        if (atEnd)
            return ViewError(ViewError::Truncated);
        return ViewError(ViewError::Malformed, QString(), lineOf(body, parse.offset));
    }
    if (!doc.isObject())
        return ViewError(ViewError::NotAView);
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value(kestrov::kViewFormatKey);
    if (version.isUndefined())
        return ViewError(ViewError::NotAView);
    // A version has to be a whole number from 1 up: "1", 0 and 1.5 are malformed, and the
    // complaint names the version key.
    const double v = version.toDouble(0.0);
    if (!version.isDouble() || v != std::floor(v) || v < 1.0)
        return ViewError(ViewError::Malformed, QString::fromLatin1(kestrov::kViewFormatKey));
    // Decided before any other key is read, since a newer format may give those keys another
    // meaning. Above 1e9 the number is reported as 0, because converting a double beyond int's
    // range is undefined.
    if (v > kViewFormat)
        return ViewError(ViewError::FutureVersion, QString(), v > 1e9 ? 0 : int(v));

    Reader r;
    readData(r, root, out);
    if (!r.failed())
        readView(r, root, out.view);
    if (!r.failed())
        readExport(r, root, out.exportSettings);
    if (r.failed()) {
        // A failed read hands back the defaults, never a view filled in part.
        out = SavedView();
        return r.error();
    }
    return ViewError();
}
