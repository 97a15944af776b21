#pragma once

// The picture formats a plot can be saved in, told apart by the file name's extension. Every
// way of saving a picture without the export dialog looks its format up here, so a new format
// is one more entry in the table in PictureFormat.cpp.

#include <QString>
#include <QStringList>

class DrawWidget;

class PictureFormat
{
public:
    // Draws plot's current view into a picture of width x height pixels and writes it to
    // fileName (which ends in the format's extension). Returns false when nothing usable was
    // written.
    using Writer
        = bool (*)(DrawWidget& plot, const QString& fileName, int width, int height, bool whiteBackground);

    // The format for fileName's extension in any letter case, or nullptr when there is none.
    static const PictureFormat* forFileName(const QString& fileName);
    // The extensions of all formats, without dots, in table order.
    static QStringList extensions();

    const char* extension; // without the dot, lower case
    Writer write;
};
