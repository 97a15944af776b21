#pragma once

// A picture made without a window: reads the file, builds its table, the assignment, the filter
// and the scene of the options, calculates the view and writes the picture that "Export Diagram"
// would write for the same choices.

#include <QString>

#include "cli/ExportOptions.h"

class HeadlessExport
{
public:
    // Loads file and writes the picture that options describe. Returns an empty string on
    // success; otherwise one English line, without the program's name, that names the file or
    // the option at fault. A failure leaves no picture, and a file of the picture's name that
    // existed before stays as it was.
    static QString run(const QString& file, const ExportOptions& options);
};
