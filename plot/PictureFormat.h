#pragma once

// The picture formats a plot can be saved in, told apart by the file name's extension. The export
// dialog offers them in this order, its file chooser's patterns list them, and the command line
// looks them up here: a new format is one more entry in the table in PictureFormat.cpp.

#include <QString>
#include <QStringList>

class PictureFormat
{
public:
    enum class Kind
    {
        Raster, // pixels, through Qt's image writers
        Svg, // vector shapes
        Pdf,
    };

    // The format for fileName's extension in any letter case, or nullptr when there is none.
    static const PictureFormat* forFileName(const QString& fileName);
    // The format of that extension (without the dot, any letter case), or nullptr.
    static const PictureFormat* forExtension(const QString& extension);
    // The extensions of all formats, without dots, in table order.
    static QStringList extensions();

    const char* extension; // without the dot, lower case
    Kind kind;
    // Whether its writer compresses with loss, trading pixels for size. PNG and BMP keep every
    // pixel, so a quality could only change their size and speed: their writers' defaults
    // serve best.
    bool lossy;

    // Whether the export dialog's quality applies: only to pictures that a writer compresses
    // with loss. Vector files have none.
    bool hasQuality() const { return kind == Kind::Raster && lossy; }
};
