#pragma once

// The export dialog: saves the main plot's current view as a PNG or BMP picture, or as an SVG
// or PDF file of vector shapes.

#include <QString>
#include <QWidget>

#include "scene/PlotView.h"
#include "ui_ExportWidget.h"

class DrawWidget;

class ExportWidget : public QWidget, public Ui::Form
{
    Q_OBJECT

public:
    ExportWidget(DrawWidget* target, const QString& dir);

    void updatePathDisplay();

    // The settings of the picture as the dialog shows them, and showing others (without
    // settingsChanged()).
    ExportSettings settings() const;
    void showSettings(const ExportSettings& settings);

    QString path;
    DrawWidget* target = nullptr;

signals:
    // The user changed the picture's size, format, quality or background.
    void settingsChanged();

public slots:
    void okPressed();
    void cancelPressed();
    void browsePressed();
    void updateExtension(int);
    void quadraticToggled(int state);
    void widthChanged(int value);
    void pathEdited();

private:
    // Writes the picture in the chosen format to `path`; false when no file was written (an
    // existing file of that name then keeps its contents).
    bool writePicture();
    // The quality box is enabled for the formats that it applies to.
    void enableQuality();
    // "*.png *.bmp ...": a file name pattern for every format of fComboBox.
    QString namePatterns() const;
    // "." and the format chosen in fComboBox.
    QString extension() const;
    // name, with the extension appended unless it already ends in it (in any case).
    QString withExtension(const QString& name) const;
};
