#pragma once

// A view as a file keeps it: the view, the export settings and the data file it was made from.

#include <QString>

#include "io/FileIdentity.h"
#include "scene/PlotView.h"

struct SavedView
{
    PlotView view;
    ExportSettings exportSettings;
    // The data file: its absolute path, size, time and checksum when the view was saved (no path
    // for a view of no table), and its path relative to the view file's folder (empty when none
    // can be given).
    FileIdentity data;
    QString relativePath;
};
