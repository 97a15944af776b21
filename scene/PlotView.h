#pragma once

// The view of a table as one value: which column drives each dimension, how the columns are
// scaled and coloured, which rows the range filter lets through, how symbols and coordinates
// look, where the light and the camera are; and, beside it, how a picture of it is written. Plain
// data with its defaults, compared as a whole. The session applies it to a table, the window shows
// it in its widgets, view files and pictures carry it, the command line sets it.
//
// Every default of the view lives here. A new option of the view is one field below with its
// default, one key in ViewJson.cpp, one option of the command line (cli/ViewChoices) and one
// widget of the window (QtKelmSession.cpp).

#include <QString>
#include <array>
#include <string>
#include <vector>

#include "scene/ColorMap.h"

namespace kestrov {

// The "Marks" spin boxes: tick marks per axis.
inline constexpr int kDefaultMarks = 5;
inline constexpr int kMaxMarks = 100;
// The export dialog's picture: size in pixels (each side within the limits) and quality.
inline constexpr int kDefaultPictureWidth = 1024;
inline constexpr int kDefaultPictureHeight = 768;
inline constexpr int kMinPictureSide = 16;
inline constexpr int kMaxPictureSide = 10000;
inline constexpr int kDefaultQuality = 100;
// The camera's start: the eye above, to the right of and in front of the cube, looking at the
// origin, at a zoom that shows the whole cube.
inline constexpr float kStartEyeX = 4000.0f;
inline constexpr float kStartEyeY = 3500.0f;
inline constexpr float kStartEyeZ = 5000.0f;
inline constexpr float kStartZoom = 2000.0f;
// The zoom's bounds, so that many steps in one direction can neither underflow to zero nor
// overflow to infinity, from where no drag could bring the picture back.
inline constexpr float kMinZoom = 1.0f;
inline constexpr float kMaxZoom = 1.0e7f;

// The eye's distance from the centre in the start view (CameraView.cpp).
float startDistance();

} // namespace kestrov

// A column by its label, with its number as a fallback for a table whose labels changed.
struct ColumnRef
{
    std::string label; // Latin-1 bytes, as the table holds its labels
    int number = -1; // counted from 0; -1 with an empty label: no column

    bool none() const { return number < 0 && label.empty(); }
    bool operator==(const ColumnRef&) const = default;
};

// The range of one narrowed column, in the column's own units. A view made by the session holds
// the values; a view read from a file may hold a column's bounds as text instead (the names of
// categories, dates), which the session reads in the table it is applied to.
struct FilterRange
{
    ColumnRef column;
    double from = 0.0;
    double to = 0.0;
    QString fromText; // empty: `from` holds the bound
    QString toText;

    bool operator==(const FilterRange&) const = default;
};

// Where the light is: at the camera ("Camera Light", the light follows the eye), or fixed where it
// was put ("Center Light"). The reference point sets the distance of full strength.
struct LightView
{
    enum Place
    {
        Camera = 0,
        Centre = 1,
    };
    Place place = Camera;
    std::array<float, 3> position {}; // of a fixed light only
    std::array<float, 3> reference {};

    bool operator==(const LightView&) const = default;
};

// The camera: its turn from the start view, its zoom, the centre it turns about and the eye's
// distance from that centre. The turn is kept in degrees rounded to a thousandth, so that what
// the window shows of it and the command line takes back give the very same camera
// (CameraView.h places it and reads it back).
struct CameraView
{
    static constexpr double kTurnStepsPerDegree = 1000.0;

    double yaw = 0.0; // about the vertical, as a drag to the left turns it
    double pitch = 0.0; // up or down, as a drag upwards turns it
    double roll = 0.0; // about the line of sight
    float zoom = kestrov::kStartZoom;
    std::array<float, 3> centre {};
    float distance = kestrov::startDistance();

    bool operator==(const CameraView&) const = default;
};

struct PlotView
{
    // The dimensions of a row in the plot, in the order of the window's choosers.
    static constexpr int kDimensions = 5;
    static constexpr int kAxes = 3;

    std::array<ColumnRef, kDimensions> columns {};
    std::array<bool, kDimensions> log {};
    kestrov::ColorMap colorMap = kestrov::ColorMap::Ramp;
    std::array<int, kAxes> marks { kestrov::kDefaultMarks, kestrov::kDefaultMarks, kestrov::kDefaultMarks };
    bool scaleToCube = false;
    bool tiny = false;
    bool hideCoordinates = false;
    // The narrowed columns, ascending by column; a column not listed passes all its rows.
    std::vector<FilterRange> filters;
    LightView light;
    CameraView camera;

    bool operator==(const PlotView&) const = default;
};

// How the export dialog writes a picture of the view.
struct ExportSettings
{
    int width = kestrov::kDefaultPictureWidth;
    int height = kestrov::kDefaultPictureHeight;
    int quality = kestrov::kDefaultQuality;
    bool white = false;
    bool square = false;
    QString format = QStringLiteral("png");

    bool operator==(const ExportSettings&) const = default;
};
