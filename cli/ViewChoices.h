#pragma once

// The choices of a view as the command line gives them, for the window started with a file as
// for a picture made without one: a saved view to start from, the columns of the five
// dimensions, the display options, the range filters, the turn and the zoom. Every value has been
// checked for its form; columns are named by label or number and found once the table is loaded.
// They set the session's view directly (applyChoices()).

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "scene/ColorMap.h"
#include "table/ColumnAssignment.h"

class PlotSession;
class Table;

struct ViewChoices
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

    // A column name or its 1-based number for each dimension; empty leaves it at "none".
    std::array<QString, DimensionCount> columns;
    bool tiny = false;
    bool hideCoordinates = false;
    bool scaleToCube = false;
    // Dimensions placed by the logarithm of their values, and the colour map of Color (none:
    // the view's own).
    std::array<bool, DimensionCount> log {};
    std::optional<kestrov::ColorMap> colorMap;
    // Tick marks per axis; negative keeps the window's own.
    int marks = -1;
    std::vector<Filter> filters;
    // Degrees from the start view: first about the vertical, then up or down.
    bool turned = false;
    double yawDegrees = 0.0;
    double pitchDegrees = 0.0;
    // The zoom; 0 keeps the view's own.
    double zoom = 0.0;
    // A saved view (a view file, or a picture that carries one) that the choices start from.
    QString viewFile;
};

// The columns that the choices name in a table: one per dimension (-1 for none) and one per
// filter, in the order of the filters.
struct ChosenColumns
{
    ColumnAssignment::Columns dimensions { -1, -1, -1, -1, -1 };
    std::vector<int> filters;
    // Each filter's bounds in its column's values (a category's number, seconds after the date
    // origin of a date column).
    struct Bounds
    {
        double from;
        double to;
    };
    std::vector<Bounds> bounds;
};

// Finds the choices' columns in the table loaded from file, and the filters' bounds in their
// columns' values: numbers, or the names of categories and dates where a column holds text or
// dates. Returns an empty text, or the complaint about the first column that the table does
// not have (one English line that names the option, the column as given and the file, and
// lists the table's columns) or the first bound that its column cannot take.
QString findChosenColumns(
    const Table& table, const ViewChoices& choices, const QString& file, ChosenColumns& out);

// Sets the choices in the session's view, over what it holds: the look, the turn and the zoom
// always, the columns and the filters once it holds a table (a filter narrows its column's range
// in force). Returns the complaint of findChosenColumns(), with the view then left as it was, or
// an empty text. The filter shows the last filter's column.
QString applyChoices(PlotSession& session, const ViewChoices& choices, const QString& file);
