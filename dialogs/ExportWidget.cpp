#include "dialogs/ExportWidget.h"

#include <QFileDialog>
#include <QSignalBlocker>

#include "dialogs/Warning.h"
#include "io/Trace.h"
#include "plot/DrawWidget.h"
#include "plot/PictureFormat.h"

namespace {

const QString kTitle = QStringLiteral("Export Diagram");
// Paths up to this length are shown whole in the title.
constexpr qsizetype kTitlePathChars = 20;

// "/first/.../last" (or the same with backslashes), split at the separator the path uses
// more often. A path with fewer than two named parts has nothing to leave out and is
// shown whole.
QString shortenedPath(const QString& path)
{
    if (path.size() <= kTitlePathChars)
        return path;
    const QChar sep = path.split(QLatin1Char('/')).size() >= path.split(QLatin1Char('\\')).size()
        ? QLatin1Char('/')
        : QLatin1Char('\\');
    const QStringList parts = path.split(sep, Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return path;
    return sep + parts.first() + sep + QStringLiteral("...") + sep + parts.last();
}

} // namespace

ExportWidget::ExportWidget(DrawWidget* t, const QString& dir)
    : QWidget(nullptr)
    , path(dir + "/_diagram.png")
    , target(t)
{
    setupUi(this);
    fComboBox->clear();
    fComboBox->addItems(PictureFormat::extensions());
    enableQuality();

    // Size
    connect(wSpinBox, &QSpinBox::valueChanged, this, &ExportWidget::widthChanged);
    connect(qCheckBox, &QCheckBox::stateChanged, this, &ExportWidget::quadraticToggled);
    // File
    connect(fileLabel, &QLineEdit::editingFinished, this, &ExportWidget::pathEdited);
    connect(browsePushButton, &QPushButton::clicked, this, &ExportWidget::browsePressed);
    connect(fComboBox, &QComboBox::activated, this, &ExportWidget::updateExtension);
    // Buttons
    connect(okPushButton, &QPushButton::clicked, this, &ExportWidget::okPressed);
    connect(cancelPushButton, &QPushButton::clicked, this, &ExportWidget::cancelPressed);
    // The settings, after the slots above have made their own changes.
    for (QSpinBox* box : { wSpinBox, hSpinBox, qSpinBox })
        connect(box, &QSpinBox::valueChanged, this, &ExportWidget::settingsChanged);
    for (QCheckBox* box : { qCheckBox, wbCheckBox })
        connect(box, &QCheckBox::toggled, this, &ExportWidget::settingsChanged);
    connect(fComboBox, &QComboBox::activated, this, &ExportWidget::settingsChanged);
}

ExportSettings ExportWidget::settings() const
{
    ExportSettings s;
    s.width = wSpinBox->value();
    s.height = hSpinBox->value();
    s.quality = qSpinBox->value();
    s.white = wbCheckBox->isChecked();
    s.square = qCheckBox->isChecked();
    s.format = fComboBox->currentText();
    return s;
}

void ExportWidget::showSettings(const ExportSettings& s)
{
    const QSignalBlocker quiet(this);
    // "quadratic" first: it sets the height from the width, which then holds the shown value.
    // Left as it is, it leaves the height box as it is too (read-only at start, as the form has it).
    if (qCheckBox->isChecked() != s.square) {
        qCheckBox->setChecked(s.square);
        quadraticToggled(s.square ? Qt::Checked : Qt::Unchecked);
    }
    wSpinBox->setValue(s.width);
    hSpinBox->setValue(s.square ? s.width : s.height);
    qSpinBox->setValue(s.quality);
    wbCheckBox->setChecked(s.white);
    const int format = fComboBox->findText(s.format);
    if (format >= 0 && format != fComboBox->currentIndex()) {
        fComboBox->setCurrentIndex(format);
        updateExtension(format);
    }
}

QString ExportWidget::extension() const
{
    return QLatin1Char('.') + fComboBox->currentText();
}

QString ExportWidget::withExtension(const QString& name) const
{
    const QString ext = extension();
    return name.endsWith(ext, Qt::CaseInsensitive) ? name : name + ext;
}

void ExportWidget::updatePathDisplay()
{
    const QString shown = shortenedPath(path);
    KTRACE << path;
    KTRACE << shown;
    fileLabel->setText(path);
    fileLabel->setToolTip(path);
    setWindowTitle(kTitle + QStringLiteral(" - ") + shown);
}

void ExportWidget::okPressed()
{
    if (fileLabel->text().isEmpty())
        browsePressed();
    // No name (the file dialog was cancelled) fails without drawing anything.
    if (!path.isEmpty() && writePicture()) {
        close();
        return;
    }
    // Stay open, so that the user can choose another name or size and try again.
    kestrov::showWarning(this, QStringLiteral("Fehler beim Speichern des Bildes"),
        QStringLiteral("Fehler beim Speichern des Bildes!"));
}

bool ExportWidget::writePicture()
{
    const PictureFormat* format = PictureFormat::forExtension(fComboBox->currentText());
    QString reason;
    if (format
        && target->exporter().write(*format, path, wSpinBox->value(), hSpinBox->value(), qSpinBox->value(),
            wbCheckBox->isChecked(), &reason))
        return true;
    KTRACE << "picture not written:" << reason;
    return false;
}

void ExportWidget::enableQuality()
{
    // Only a format that trades pixels for size has a quality to choose.
    const PictureFormat* format = PictureFormat::forExtension(fComboBox->currentText());
    qSpinBox->setEnabled(format && format->hasQuality());
}

void ExportWidget::cancelPressed()
{
    close();
}

void ExportWidget::browsePressed()
{
    const QString name
        = QFileDialog::getSaveFileName(this, tr("Save Data"), path, tr("Images (%1)").arg(namePatterns()));
    path = name.isEmpty() ? QString() : withExtension(name);
    updatePathDisplay();
}

QString ExportWidget::namePatterns() const
{
    QStringList patterns;
    for (int i = 0; i < fComboBox->count(); ++i)
        patterns.append(QStringLiteral("*.") + fComboBox->itemText(i));
    return patterns.join(QLatin1Char(' '));
}

void ExportWidget::updateExtension(int)
{
    enableQuality();
    if (path.isEmpty())
        return;
    // Every path the dialog stores ends in the extension of the format chosen before.
    const QString ext = extension();
    path = path.left(path.size() - ext.size()) + ext;
    updatePathDisplay();
}

void ExportWidget::quadraticToggled(int state)
{
    const bool quadratic = state == Qt::Checked;
    if (quadratic)
        hSpinBox->setValue(wSpinBox->value());
    hSpinBox->setReadOnly(quadratic);
}

void ExportWidget::widthChanged(int value)
{
    if (qCheckBox->isChecked())
        hSpinBox->setValue(value);
}

void ExportWidget::pathEdited()
{
    const QString text = fileLabel->text();
    // An emptied field means no file yet ("Ok" then asks for one), not a file named ".png".
    path = text.isEmpty() ? QString() : withExtension(text);
    updatePathDisplay();
}
