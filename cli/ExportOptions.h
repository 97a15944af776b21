#pragma once

// The choices of a picture made without a window: the file to write, the columns, the
// window's options, the range filters and the turn, as read from the command line. Every
// value here has been checked for its form; names of columns are checked once the table is
// loaded.

#include <QString>
#include <array>
#include <vector>

struct ExportOptions
{
    // Dimensions in the order of the window's choosers.
    enum Dimension
    {
        X,
        Y,
        Z,
        Color,
        Size,
        DimensionCount
    };

    // A range filter: the bounds as typed into the filter's "From" and "To" edits.
    struct Filter
    {
        QString column;
        QString from;
        QString to;
    };

    // The export dialog's size at start.
    static constexpr int kDefaultWidth = 1024;
    static constexpr int kDefaultHeight = 768;

    QString output;
    // A column name or its 1-based number for each dimension; empty leaves it at "none".
    std::array<QString, DimensionCount> columns;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool white = false;
    bool tiny = false;
    bool hideCoordinates = false;
    bool scaleToCube = false;
    // Tick marks per axis; negative keeps the window's own.
    int marks = -1;
    std::vector<Filter> filters;
    // Degrees from the start view: first about the vertical, then up or down.
    bool turned = false;
    double yawDegrees = 0.0;
    double pitchDegrees = 0.0;
};
