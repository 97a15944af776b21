#pragma once

// The choices of a picture made without a window: the view's choices, and the file to write
// with its size and background, as read from the command line. The file may instead receive
// the rows that pass the filters, as "Save Visible Data" writes them.

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "cli/ViewChoices.h"

struct ExportOptions : ViewChoices
{
    // Names of a file of rows end in one of these (any letter case).
    static QStringList rowsExtensions() { return { QStringLiteral("tsv"), QStringLiteral("txt") }; }
    static bool isRowsFile(const QString& fileName)
    {
        return rowsExtensions().contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive);
    }

    // "-" is standard output.
    QString output;
    // What --format names (an extension without its dot, lower case); empty where output's
    // own extension tells what to write.
    QString format;
    // output gets the rows that pass the filters, not a picture.
    bool rows = false;
    // The picture's size; 0 leaves the session's (the saved view's, or the export dialog's at start).
    int width = 0;
    int height = 0;
    bool white = false;
};
