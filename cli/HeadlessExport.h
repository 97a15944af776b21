#pragma once

// A picture made without a window: sets up a plot session as the window would (the table of the
// file, a saved view over it when one is given, then the options), calculates its view and
// writes the picture that "Export Diagram" would write for it, carrying the session. Or, for an
// output named as a file of rows, writes the rows that pass the filters as "Save Visible Data"
// writes them.

#include <QString>
#include <QStringList>

#include "cli/ExportOptions.h"

class HeadlessExport
{
public:
    // Loads file (or the data file of options.viewFile, or of file when that is a saved view) and
    // writes the picture (or the rows) that the view and options describe. Returns an empty
    // string on success; otherwise one English line, without the program's name, that names the
    // file or the option at fault and says why. A failure leaves no output, and a file of the
    // output's name that existed before stays as it was (a pipe or device, which is written into,
    // keeps what it took before a write failed); an output that is the file to load or the view to
    // open is refused before anything is read. What kept a saved view from applying whole (its
    // data file changed, columns missing) goes to *warnings, one line each, and the picture is
    // written all the same.
    static QString run(const QString& file, const ExportOptions& options, QStringList* warnings = nullptr);
};
