#pragma once

// A picture made without showing the window: loads a file into a main window that stays
// hidden, makes the choices of the options through the window's own controls, exactly as a
// user would before pressing "Export Diagram", and writes the picture with the plot's export.

#include <QString>

#include "cli/ExportOptions.h"

class QtKelm;

class HeadlessExport
{
public:
    // Loads file into window (a window as after start) and writes the picture that options
    // describe. Returns an empty string on success; otherwise one English line, without the
    // program's name, that names the file or the option at fault. A failure leaves no picture,
    // and a file of the picture's name that existed before stays as it was. Message boxes that
    // open meanwhile are answered at once; their texts become the complaint.
    static QString run(QtKelm& window, const QString& file, const ExportOptions& options);

    // The parts of run() that the window started with a file uses too. Before the load: tiny
    // symbols, hidden coordinates, scale to cube, marks. After it: the columns, filters and
    // turn of the options, made through the window's controls; returns the complaint about an
    // unknown column, naming file, or an empty string.
    static void setViewOptions(QtKelm& window, const ExportOptions& options);
    static QString applyChoices(QtKelm& window, const QString& file, const ExportOptions& options);
};
