#include "cli/HeadlessExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <sys/stat.h>

#include "plot/PictureFormat.h"
#include "window/QtKelm.h"
#include "plot/DrawWidget.h"

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// A complaint about an unknown column lists at most this many of the table's columns.
constexpr int kListedColumns = 12;

// Answers every message box as soon as it shows and keeps its text: without a window there
// is nobody to press OK, and a warning is what the user has to be told.
class MessageCatcher : public QObject
{
public:
    MessageCatcher() { qApp->installEventFilter(this); }
    ~MessageCatcher() override { qApp->removeEventFilter(this); }

    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                texts.append(box->text());
                // Answered from its own event loop, which starts once the box is shown.
                QMetaObject::invokeMethod(
                    box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// The load's warnings in English. A text the table does not know is passed on as it stands.
QString explainLoadWarning(const QString& text)
{
    struct Known
    {
        const char* german;
        const char* english;
    };
    static const Known known[] = {
        { "Fehler beim Öffnen der Datei!", "the file cannot be opened (or is not a regular file)" },
        { "Datei nicht vorhanden oder Datei ist leer!", "the file is empty" },
        { "Keine Daten in der Datei Vorhanden!", "the file holds no data" },
        { "String statt Zahl!", "a field that should hold a number holds text" },
        { "Mindestens zwei Zeilen erforderlich !", "the table needs at least two rows of data" },
        { "Keine Atome in der Datei gefunden!", "the file holds no atom records" },
        { "Datei zu groß für den Speicher!", "the file is too large for the memory" },
        { "Fehlerhafte mmCIF-Datei!", "the mmCIF file is malformed" },
        { "Komprimierte Datei beschädigt oder unvollständig!",
            "the compressed file is damaged or incomplete" },
        { "Fehler beim Lesen der Datei!", "the file cannot be read" },
    };
    for (const Known& k : known) {
        if (text == QString::fromUtf8(k.german))
            return QString::fromUtf8(k.english);
    }
    static const QRegularExpression varying(
        QStringLiteral("^Variierende Anzahl von Spalten\\s+in Zeile (\\d+)!$"));
    const QRegularExpressionMatch m = varying.match(text);
    if (m.hasMatch())
        return QStringLiteral("line %1 has a different number of fields than the lines before")
            .arg(m.captured(1));
    QString flat = text.simplified();
    return QStringLiteral("\"%1\"").arg(flat);
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString columnName(const QtKelm& window, int c)
{
    const std::string& name = window.colNames[size_t(c)];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The column that `given` names: a column's label, or else its number counted from 1.
// Returns -1 when there is none.
int findColumn(const QtKelm& window, const QString& given)
{
    for (int c = 0; c < window.colCount; ++c) {
        if (columnName(window, c) == given)
            return c;
    }
    bool isNumber = false;
    const int number = given.toInt(&isNumber);
    if (isNumber && number >= 1 && number <= window.colCount)
        return number - 1;
    return -1;
}

QString unknownColumn(const QtKelm& window, const QString& option, const QString& given, const QString& file)
{
    QStringList names;
    for (int c = 0; c < window.colCount && c < kListedColumns; ++c)
        names.append(columnName(window, c));
    if (window.colCount > kListedColumns)
        names.append(QStringLiteral("..."));
    return QStringLiteral("%1 %2: %3 has no such column (its %4 columns: %5; or a number from 1 to %4)")
        .arg(option, quoted(given), quoted(file))
        .arg(window.colCount)
        .arg(names.join(QStringLiteral(", ")));
}

// Puts the given columns on the choosers as a user picks them. The window reads all five
// choosers whenever one of them is chosen, so one announced choice stands for all of them.
void chooseColumns(QtKelm& window, const int (&columns)[ExportOptions::DimensionCount])
{
    QComboBox* choosers[ExportOptions::DimensionCount]
        = { window.xComboBox, window.yComboBox, window.zComboBox, window.cComboBox, window.sComboBox };
    QComboBox* chosen = nullptr;
    for (int d = 0; d < ExportOptions::DimensionCount; ++d) {
        if (columns[d] < 0)
            continue;
        choosers[d]->setCurrentIndex(columns[d] + 1); // behind "none"
        chosen = choosers[d];
    }
    if (chosen)
        emit chosen->activated(chosen->currentIndex());
}

// Types a bound into one of the filter's edits and leaves it, as a user does.
void typeBound(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

void applyFilter(QtKelm& window, int column, const ExportOptions::Filter& filter)
{
    window.rComboBox->setCurrentIndex(column);
    emit window.rComboBox->activated(column);
    typeBound(window.minEdit, filter.from);
    typeBound(window.maxEdit, filter.to);
}

// The turn of a drag to the left, then of one upwards, as the plot makes it.
void turn(QtKelm& window, double yawDegrees, double pitchDegrees)
{
    DrawWidget& plot = *window.drawWidget;
    plot.viewer->yaw(float(yawDegrees * kRadiansPerDegree));
    if (plot.uprightMode)
        plot.viewer->makeUpright();
    plot.viewer->pitch(float(pitchDegrees * kRadiansPerDegree));
    plot.calc();
    emit plot.viewerChanged(plot.viewer);
}

// Permissions for the picture: those of the file it replaces, or else those of a newly created
// file (the temporary file starts readable by its owner only).
mode_t pictureMode(const QByteArray& target)
{
    struct stat existing;
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & mode_t(07777);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode_t(0666) & ~mask;
}

// Writes the picture beside its target under a name of its own and renames it onto the
// target once complete.
QString writePicture(const PictureFormat& format, DrawWidget& plot, const ExportOptions& options)
{
    const QString& output = options.output;
    const QFileInfo target(output);
    if (target.isDir())
        return QStringLiteral("cannot write the picture %1: it is a directory").arg(quoted(output));
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName()
        + QStringLiteral(".XXXXXX.") + QLatin1String(format.extension));
    if (!part.open())
        return QStringLiteral("cannot write the picture %1: %2").arg(quoted(output), part.errorString());
    part.close();
    const QByteArray partName = QFile::encodeName(part.fileName());
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    if (!format.write(plot, part.fileName(), options.width, options.height, options.white))
        return QStringLiteral("cannot write the picture %1").arg(quoted(output));
    if (::chmod(partName.constData(), pictureMode(targetName)) != 0
        || std::rename(partName.constData(), targetName.constData()) != 0) {
        return QStringLiteral("cannot write the picture %1: %2")
            .arg(quoted(output), QString::fromLocal8Bit(std::strerror(errno)));
    }
    part.setAutoRemove(false);
    return QString();
}

} // namespace

QString HeadlessExport::run(QtKelm& window, const QString& file, const ExportOptions& options)
{
    const PictureFormat* format = PictureFormat::forFileName(options.output);
    if (!format)
        return QStringLiteral("--export: no picture format for %1").arg(quoted(options.output));

    setViewOptions(window, options);

    {
        // Nobody watches the load: it reads on this thread and shows no progress.
        window.loadProgressShown = false;
        MessageCatcher messages;
        window.loadFile(QFileInfo(file).absoluteFilePath());
        if (!messages.texts.isEmpty() || !window.dataLoaded) {
            const QString why = messages.texts.isEmpty() ? QStringLiteral("it holds no table")
                                                         : explainLoadWarning(messages.texts.first());
            return QStringLiteral("cannot load %1: %2").arg(quoted(file), why);
        }
    }

    const QString complaint = applyChoices(window, file, options);
    if (!complaint.isEmpty())
        return complaint;
    return writePicture(*format, *window.drawWidget, options);
}

void HeadlessExport::setViewOptions(QtKelm& window, const ExportOptions& options)
{
    // Options that the window only stores while it holds no table: set before the load, they
    // cost no scene of their own, and the load's scene already follows them.
    if (options.tiny)
        window.forceCheckBox->setChecked(true);
    if (options.hideCoordinates)
        window.hideCheckBox->setChecked(true);
    if (options.scaleToCube)
        window.ratioCheckBox->setChecked(true);
    if (options.marks >= 0) {
        for (QSpinBox* marks : { window.xScaleSpinBox, window.yScaleSpinBox, window.zScaleSpinBox })
            marks->setValue(options.marks);
    }
}

QString HeadlessExport::applyChoices(QtKelm& window, const QString& file, const ExportOptions& options)
{
    static const char* const dimensionOptions[ExportOptions::DimensionCount]
        = { "--x", "--y", "--z", "--color", "--size" };
    int columns[ExportOptions::DimensionCount];
    for (int d = 0; d < ExportOptions::DimensionCount; ++d) {
        const QString& given = options.columns[size_t(d)];
        columns[d] = given.isEmpty() ? -1 : findColumn(window, given);
        if (!given.isEmpty() && columns[d] < 0)
            return unknownColumn(window, QLatin1String(dimensionOptions[d]), given, file);
    }
    std::vector<int> filterColumns;
    for (const ExportOptions::Filter& filter : options.filters) {
        filterColumns.push_back(findColumn(window, filter.column));
        if (filterColumns.back() < 0)
            return unknownColumn(window, QStringLiteral("--filter"), filter.column, file);
    }

    chooseColumns(window, columns);
    for (size_t i = 0; i < options.filters.size(); ++i)
        applyFilter(window, filterColumns[i], options.filters[i]);
    if (options.turned)
        turn(window, options.yawDegrees, options.pitchDegrees);
    return QString();
}
