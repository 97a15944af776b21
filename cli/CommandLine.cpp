#include "cli/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <cmath>
#include <vector>

#include "plot/PictureFormat.h"
#include "scene/PlotView.h"

namespace {

const QString kProgram = QStringLiteral("kestrov");

// The export dialog's limits for width and height, and the "Marks" spin boxes' range (PlotView.h).
constexpr int kMinPixels = kestrov::kMinPictureSide;
constexpr int kMaxPixels = kestrov::kMaxPictureSide;
constexpr int kMaxMarks = kestrov::kMaxMarks;
// A turn of more degrees than this is taken for a mistake: no one turns a view a thousand
// times round on purpose, and a number such as 1e300 is a slip of the keyboard.
constexpr double kMaxTurnDegrees = 1e6;
constexpr double kFullTurnDegrees = 360.0;

// Options that QGuiApplication and QApplication take from the command line themselves. They
// are known to the parser only so that they and their values are not taken for mistakes or
// for the file.
const char* const kQtValueOptions[]
    = { "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
          "qwindowtitle", "session", "display", "geometry", "style", "stylesheet" };
const char* const kQtFlagOptions[] = { "reverse", "widgetcount", "nograb", "dograb" };

struct ExportFlags
{
    QCommandLineOption output { QStringLiteral("export"),
        QStringLiteral("Load FILE, write its picture to OUT (.png, .bmp, .svg or .pdf) without a window, and "
                       "exit. OUT ending in .tsv or .txt gets the rows that pass the filters instead, as "
                       "\"Save Visible Data\" writes them. OUT - is standard output; a named pipe or a "
                       "device such as /dev/stdout is written into, any other OUT but a file is refused."),
        QStringLiteral("OUT") };
    QCommandLineOption format { QStringLiteral("format"),
        QStringLiteral("What to write to OUT, whatever its name ends in: png, bmp, svg, pdf, or tsv (or txt) "
                       "for the rows. Needed where the name does not tell, as for - or /dev/stdout."),
        QStringLiteral("FORMAT") };
    QCommandLineOption x { QStringLiteral("x"),
        QStringLiteral(
            "Column on the X axis: its name or its number from 1. The one-letter options may be written "
            "with one dash or two."),
        QStringLiteral("COLUMN") };
    QCommandLineOption y { QStringLiteral("y"), QStringLiteral("Column on the Y axis."),
        QStringLiteral("COLUMN") };
    QCommandLineOption z { QStringLiteral("z"), QStringLiteral("Column on the Z axis."),
        QStringLiteral("COLUMN") };
    QCommandLineOption color { QStringLiteral("color"), QStringLiteral("Column for the symbols' colour."),
        QStringLiteral("COLUMN") };
    QCommandLineOption size { QStringLiteral("size"), QStringLiteral("Column for the symbols' size."),
        QStringLiteral("COLUMN") };
    QCommandLineOption sizePx { QStringLiteral("size-px"),
        QStringLiteral(
            "Picture size in pixels, each side 16 to 10000 (default 1024x768, or a saved view's)."),
        QStringLiteral("WxH") };
    QCommandLineOption white { QStringLiteral("white"),
        QStringLiteral("White background instead of black.") };
    QCommandLineOption tiny { QStringLiteral("tiny"), QStringLiteral("Tiny data symbols (one pixel each).") };
    QCommandLineOption hide { QStringLiteral("hide-coordinates"),
        QStringLiteral("Hide the axes, their ticks and labels, and the cube.") };
    QCommandLineOption cube { QStringLiteral("scale-to-cube"),
        QStringLiteral("Scale to cube: one scale for X, Y and Z, so that they keep their proportions.") };
    QCommandLineOption marks { QStringLiteral("marks"),
        QStringLiteral("Tick marks per axis, 0 to 100 (default 5)."), QStringLiteral("N") };
    QCommandLineOption filter { QStringLiteral("filter"),
        QStringLiteral("Show only the rows whose COLUMN lies from FROM to TO, in the column's own units: "
                       "numbers, category names or dates, such as \"when=2016-06-29 12:10..2016-06-29 "
                       "12:40\". COLUMN=FROM:TO works as well where neither bound holds a ':'. A part "
                       "that holds '=', '..' or ':' of its own goes in double quotes (\"\" for a quote "
                       "in it), as in '\"a=b\"=\"x:1\"..\"x:9\"'. May be given for several columns."),
        QStringLiteral("COLUMN=FROM..TO") };
    QCommandLineOption log { QStringLiteral("log"),
        QStringLiteral("Place the values of these dimensions by their base-10 logarithm (rows with a value "
                       "of 0 or less are not drawn): a comma-separated list of x, y, z, color, size."),
        QStringLiteral("DIMS") };
    QCommandLineOption colormap { QStringLiteral("colormap"),
        QStringLiteral("Colour map of the Color column: ramp (red-yellow-green, the default), viridis, "
                       "cividis, grey or diverging (blue-white-red, white at the column's centre)."),
        QStringLiteral("NAME") };
    QCommandLineOption turn { QStringLiteral("turn"),
        QStringLiteral("Turn the view from the start view by YAW degrees about the vertical, then by PITCH "
                       "degrees about the horizontal (positive: as a drag to the left and upwards)."),
        QStringLiteral("YAW,PITCH") };
    QCommandLineOption zoom { QStringLiteral("zoom"),
        QStringLiteral("Zoom of the view, from 1 to 10000000 (start view: 2000; larger is closer)."),
        QStringLiteral("ZOOM") };
    QCommandLineOption view { QStringLiteral("view"),
        QStringLiteral("Start from the view saved in FILE (\"Save View\", or a picture exported with its "
                       "view): its data file unless a FILE to load is given, its columns, scales, filters, "
                       "turn, zoom and picture settings; the other options change it."),
        QStringLiteral("FILE") };

    // Every option above but --export and --view.
    QList<const QCommandLineOption*> choices() const
    {
        return { &format, &x, &y, &z, &color, &size, &sizePx, &white, &tiny, &hide, &cube, &marks, &filter,
            &log, &colormap, &turn, &zoom };
    }
    // The options that take one value, which a second would silently replace.
    QList<const QCommandLineOption*> singleValued() const
    {
        return { &output, &view, &format, &x, &y, &z, &color, &size, &sizePx, &marks, &colormap, &turn,
            &zoom };
    }
};

// An option as the help and the complaints write it.
QString dashed(const QString& name)
{
    return QStringLiteral("--") + name;
}

// An unknown option as it was written: "-q", "--bogus", "-bogus=1" all name "q" or "bogus".
QString asWritten(const QStringList& arguments, const QString& name)
{
    for (const QString& a : arguments.mid(1)) {
        if (!a.startsWith(QLatin1Char('-')))
            continue;
        const QString dashes
            = a.startsWith(QStringLiteral("--")) ? QStringLiteral("--") : QStringLiteral("-");
        if (a.mid(dashes.size()).section(QLatin1Char('='), 0, 0) == name)
            return dashes + name;
    }
    return dashed(name);
}

CommandLine failure(int status, const QString& text)
{
    CommandLine line;
    line.action = CommandLine::Action::Fail;
    line.status = status;
    line.message = text;
    return line;
}

CommandLine usageError(const QString& text)
{
    return failure(
        CommandLine::kUsageStatus, text + QStringLiteral(" (see '") + kProgram + QStringLiteral(" --help')"));
}

// A whole number written in decimal digits only, within [low, high].
bool readBounded(const QString& text, int low, int high, int& value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return false;
    value = text.toInt();
    return value >= low && value <= high;
}

// A finite number as the filter's edits read it.
bool readFilterBound(const QString& text, float& value)
{
    bool ok = false;
    value = text.toFloat(&ok);
    return ok && std::isfinite(value);
}

// An angle in degrees, reduced to less than a full turn (keeping its sign): the reduction is
// exact in doubles, where the turn's radians in floats would lose the angle of a large number.
bool readDegrees(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > kMaxTurnDegrees)
        return false;
    value = std::fmod(value, kFullTurnDegrees);
    return true;
}

// A --filter's text with its quotes taken out: each character, and whether it stood in quotes
// (and so is only itself, never a separator). A double quote opens a quoted part, which runs to
// the next lone quote; "" within it is one quote. False for a quote left open.
struct Unquoted
{
    QString text;
    std::vector<bool> quoted;

    bool separatorAt(qsizetype i, QChar ch) const { return text[i] == ch && !quoted[std::size_t(i)]; }
    // Characters [from, to), without the blanks at either end that stood outside quotes.
    QString piece(qsizetype from, qsizetype to) const
    {
        while (from < to && !quoted[std::size_t(from)] && text[from].isSpace())
            ++from;
        while (to > from && !quoted[std::size_t(to - 1)] && text[to - 1].isSpace())
            --to;
        return text.mid(from, to - from);
    }
};

bool unquote(const QString& given, Unquoted& out)
{
    bool inQuotes = false;
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given[i] == QLatin1Char('"')) {
            if (inQuotes && i + 1 < given.size() && given[i + 1] == QLatin1Char('"')) {
                out.text.append(QLatin1Char('"'));
                out.quoted.push_back(true);
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            continue;
        }
        out.text.append(given[i]);
        out.quoted.push_back(inQuotes);
    }
    return !inQuotes;
}

// Splits COLUMN=FROM..TO (or COLUMN=FROM:TO) at the last '=' and then at the first '..', or
// else at its only ':'. Returns an empty text, or what is wrong with the form.
QString splitFilter(const QString& given, ExportOptions::Filter& f)
{
    const QString expected = QStringLiteral("expected COLUMN=FROM..TO or COLUMN=FROM:TO");
    Unquoted u;
    if (!unquote(given, u))
        return QStringLiteral("a quote is never closed; ") + expected;
    qsizetype equals = u.text.size() - 1;
    while (equals >= 0 && !u.separatorAt(equals, QLatin1Char('=')))
        --equals;
    if (equals < 0)
        return expected;
    qsizetype split = -1;
    qsizetype splitLength = 2;
    for (qsizetype i = equals + 1; i + 1 < u.text.size() && split < 0; ++i) {
        if (u.separatorAt(i, QLatin1Char('.')) && u.separatorAt(i + 1, QLatin1Char('.')))
            split = i;
    }
    if (split < 0) {
        // The form with ':' stands only where one ':' can be meant: a time of day holds more.
        splitLength = 1;
        for (qsizetype i = equals + 1; i < u.text.size(); ++i) {
            if (!u.separatorAt(i, QLatin1Char(':')))
                continue;
            if (split >= 0)
                return QStringLiteral("more than one ':' between the bounds; write FROM..TO, as in "
                                      "when=2016-06-29 12:10..2016-06-29 12:40, or quote a bound");
            split = i;
        }
    }
    if (split < 0)
        return expected;
    f.column = u.piece(0, equals);
    f.from = u.piece(equals + 1, split);
    f.to = u.piece(split + splitLength, u.text.size());
    if (f.column.isEmpty() || f.from.isEmpty() || f.to.isEmpty())
        return expected;
    return QString();
}

// Reads the values of the export options into options. An empty result means they are all
// well formed; otherwise it is the complaint about the first that is not.
QString readExportOptions(
    const QCommandLineParser& parser, const ExportFlags& flags, ExportOptions& options, bool exporting)
{
    if (exporting) {
        options.output = parser.value(flags.output);
        if (options.output.isEmpty())
            return QStringLiteral("--export: the file name is empty");
        if (parser.isSet(flags.format)) {
            const QString given = parser.value(flags.format);
            options.format = given.trimmed().toLower();
            options.rows = ExportOptions::rowsExtensions().contains(options.format);
            if (!options.rows && !PictureFormat::forExtension(options.format)) {
                return QStringLiteral("--format '%1': expected %2 for a picture, or %3 for the rows")
                    .arg(given, PictureFormat::extensions().join(QStringLiteral(", ")),
                        ExportOptions::rowsExtensions().join(QStringLiteral(" or ")));
            }
        } else {
            options.rows = ExportOptions::isRowsFile(options.output);
            if (!options.rows && !PictureFormat::forFileName(options.output)) {
                return QStringLiteral("--export: cannot tell what to write to '%1'; its name must end in .%2 "
                                      "for a picture, or in .%3 for the rows that pass the filters (or "
                                      "--format must say it)")
                    .arg(options.output, PictureFormat::extensions().join(QStringLiteral(" or .")),
                        ExportOptions::rowsExtensions().join(QStringLiteral(" or .")));
            }
        }
    }

    const QCommandLineOption* dimensions[ExportOptions::DimensionCount]
        = { &flags.x, &flags.y, &flags.z, &flags.color, &flags.size };
    for (int d = 0; d < ExportOptions::DimensionCount; ++d) {
        if (!parser.isSet(*dimensions[d]))
            continue;
        options.columns[size_t(d)] = parser.value(*dimensions[d]);
        if (options.columns[size_t(d)].isEmpty())
            return dashed(dimensions[d]->names().first()) + QStringLiteral(": the column is empty");
    }

    if (parser.isSet(flags.sizePx)) {
        const QString text = parser.value(flags.sizePx);
        const QStringList sides = text.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
        if (sides.size() != 2 || !readBounded(sides[0], kMinPixels, kMaxPixels, options.width)
            || !readBounded(sides[1], kMinPixels, kMaxPixels, options.height)) {
            return QStringLiteral("--size-px '%1': expected WIDTHxHEIGHT, each a whole number from %2 to %3")
                .arg(text)
                .arg(kMinPixels)
                .arg(kMaxPixels);
        }
    }

    options.white = parser.isSet(flags.white);
    options.tiny = parser.isSet(flags.tiny);
    options.hideCoordinates = parser.isSet(flags.hide);
    options.scaleToCube = parser.isSet(flags.cube);

    if (parser.isSet(flags.marks)) {
        const QString text = parser.value(flags.marks);
        if (!readBounded(text, 0, kMaxMarks, options.marks))
            return QStringLiteral("--marks '%1': expected a whole number from 0 to %2")
                .arg(text)
                .arg(kMaxMarks);
    }

    for (const QString& text : parser.values(flags.filter)) {
        ExportOptions::Filter f;
        float from = 0.0f, to = 0.0f;
        const QString wrong = splitFilter(text, f);
        if (!wrong.isEmpty())
            return QStringLiteral("--filter '%1': %2").arg(text, wrong);
        // Bounds that are not both numbers may be categories or dates: the table decides.
        if (readFilterBound(f.from, from) && readFilterBound(f.to, to) && from > to)
            return QStringLiteral("--filter '%1': FROM is greater than TO").arg(text);
        options.filters.push_back(f);
    }

    for (const QString& text : parser.values(flags.log)) {
        static const char* const names[ExportOptions::DimensionCount] = { "x", "y", "z", "color", "size" };
        for (const QString& given : text.split(QLatin1Char(','))) {
            int d = 0;
            while (d < ExportOptions::DimensionCount
                && given.trimmed().compare(QLatin1String(names[d]), Qt::CaseInsensitive) != 0)
                ++d;
            if (d == ExportOptions::DimensionCount)
                return QStringLiteral("--log '%1': expected a comma-separated list of x, y, z, color, size")
                    .arg(text);
            options.log[std::size_t(d)] = true;
        }
    }

    if (parser.isSet(flags.colormap)) {
        const QString text = parser.value(flags.colormap);
        kestrov::ColorMap map = kestrov::ColorMap::Ramp;
        if (!kestrov::colorMapByName(text.trimmed().toStdString(), map))
            return QStringLiteral("--colormap '%1': expected ramp, viridis, cividis, grey or diverging")
                .arg(text);
        options.colorMap = map;
    }

    if (parser.isSet(flags.turn)) {
        const QString text = parser.value(flags.turn);
        const QStringList angles = text.split(QLatin1Char(','));
        if (angles.size() != 2 || !readDegrees(angles[0], options.yawDegrees)
            || !readDegrees(angles[1], options.pitchDegrees))
            return QStringLiteral(
                "--turn '%1': expected YAW,PITCH in degrees, each from -%2 to %2, such as 30,-15")
                .arg(text)
                .arg(kMaxTurnDegrees, 0, 'f', 0);
        // Whole turns leave the start view as it is.
        options.turned = options.yawDegrees != 0.0 || options.pitchDegrees != 0.0;
    }

    if (parser.isSet(flags.zoom)) {
        const QString text = parser.value(flags.zoom);
        // Read as the float it is kept in: the view line's shortest text gives that float back.
        bool ok = false;
        options.zoom = double(text.toFloat(&ok));
        if (!ok || !(options.zoom >= double(kestrov::kMinZoom) && options.zoom <= double(kestrov::kMaxZoom)))
            return QStringLiteral("--zoom '%1': expected a number from %2 to %3")
                .arg(text)
                .arg(double(kestrov::kMinZoom), 0, 'f', 0)
                .arg(double(kestrov::kMaxZoom), 0, 'f', 0);
    }
    if (parser.isSet(flags.view)) {
        options.viewFile = parser.value(flags.view);
        if (options.viewFile.isEmpty())
            return QStringLiteral("--view: the file name is empty");
    }
    return QString();
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kestrov shows a table of numbers, or the atoms of a PDB file, as a 3D scatter plot.\n"
                       "Without --export it opens its window, with FILE loaded when one is given and the\n"
                       "column and view options applied (--format, --size-px and --white only apply with\n"
                       "--export)."));
    // "-platform xcb" is one of Qt's options with its value, not seven one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const ExportFlags flags;
    parser.addOption(flags.output);
    parser.addOption(flags.view);
    for (const QCommandLineOption* option : flags.choices())
        parser.addOption(*option);
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option { QString::fromLatin1(name) };
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("A table (delimited text) or a PDB file to load, as \"Load Data\" would; a saved view "
                       "or a picture that carries one opens that view."),
        QStringLiteral("[FILE]"));

    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return usageError(
                QStringLiteral("unknown option '%1'").arg(asWritten(arguments, unknown.first())));
        QString text = parser.errorText();
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return usageError(text);
    }

    CommandLine line;
    // --help-all would add Qt's own options, which are passed over here: the same help.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        line.action = Action::Help;
        // The usage line names the program as it is installed, however it was started.
        line.message = parser.helpText();
        static const QRegularExpression usage(QStringLiteral("^Usage: \\S+"));
        line.message.replace(usage, QStringLiteral("Usage: ") + kProgram);
        return line;
    }
    if (parser.isSet(version)) {
        line.action = Action::Version;
        line.message = kProgram + QLatin1Char(' ') + QStringLiteral(KESTROV_VERSION) + QLatin1Char('\n');
        return line;
    }

    // A second value would replace the first unseen: --x a --x b is a slip, not a choice.
    for (const QCommandLineOption* option : flags.singleValued()) {
        const QStringList values = parser.values(*option);
        if (values.size() > 1)
            return usageError(QStringLiteral("%1 is given %2 times ('%3'); give it once")
                                  .arg(dashed(option->names().first()))
                                  .arg(values.size())
                                  .arg(values.join(QStringLiteral("', '"))));
    }

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usageError(
            QStringLiteral("one FILE at most, got %1: '%2'").arg(files.size()).arg(files.join("' '")));
    line.file = files.value(0);

    if (!parser.isSet(flags.output)) {
        // The window takes the choices for its FILE; the picture's own options need --export.
        for (const QCommandLineOption* option : { &flags.format, &flags.sizePx, &flags.white }) {
            if (parser.isSet(*option))
                return usageError(
                    dashed(option->names().first()) + QStringLiteral(" only applies with --export"));
        }
        // A saved view names its own data file.
        for (const QCommandLineOption* option : flags.choices()) {
            if (parser.isSet(*option) && line.file.isEmpty() && !parser.isSet(flags.view))
                return usageError(dashed(option->names().first()) + QStringLiteral(" needs a FILE to load"));
        }
        const QString complaint = readExportOptions(parser, flags, line.exportOptions, false);
        if (!complaint.isEmpty())
            return failure(kFailureStatus, complaint);
        line.action = Action::Window;
        return line;
    }
    if (line.file.isEmpty() && !parser.isSet(flags.view))
        return usageError(QStringLiteral("--export needs a FILE to load (or a --view)"));
    const QString complaint = readExportOptions(parser, flags, line.exportOptions, true);
    if (!complaint.isEmpty())
        return failure(kFailureStatus, complaint);
    line.action = Action::Export;
    return line;
}
