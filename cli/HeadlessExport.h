#pragma once

// A picture made without a window: reads the file, builds its table, the assignment, the filter
// and the scene of the options, calculates the view and writes the picture that "Export Diagram"
// would write for the same choices. Or, for an output named as a file of rows, writes the rows
// that pass the filters as "Save Visible Data" writes them.

#include <QString>

#include "cli/ExportOptions.h"

class HeadlessExport
{
public:
    // Loads file and writes the picture (or the rows) that options describe. Returns an empty
    // string on success; otherwise one English line, without the program's name, that names the
    // file or the option at fault and says why. A failure leaves no output, and a file of the
    // output's name that existed before stays as it was (a pipe or device, which is written into,
    // keeps what it took before a write failed); an output that is the file to load is refused
    // before anything is read.
    static QString run(const QString& file, const ExportOptions& options);
};
