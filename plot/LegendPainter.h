#pragma once

// The legends of a plot in screen space, over its frame: the colour bar along the right edge
// with the Color column's name and the marks of its scale beside it, and below it the Size
// column's name with a reference symbol for each mark of its scale. Everything is measured from the
// picture's size, so a large export gets a legend to match; the screen, the raster export and
// the vector files all draw it through paintLegend.

#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "scene/PlotLegend.h"

class QPainter;
class ZOLT3D_II_Viewer;

struct LegendGeometry
{
    QSize picture;
    // Pixels per scene unit at the camera's centre: how large a symbol of the plot's centre
    // looks, for the size legend's reference symbols.
    float symbolPixelsPerUnit = 1.0f;
    // Grey and white parts at a quarter of their brightness (on a white background).
    bool darkenGrey = false;
};

// Where each part of the legends lies (the parts the legend shows).
struct LegendLayout
{
    QFont font;
    // Colour bar: its rows from the high end of the colour map (top) to its low end (bottom),
    // and its marks from the highest (top) down: a short line at the bar's left edge on the row
    // of the mark's value, and its label before it (a label that would touch the one above it
    // is left out, its line stays).
    QRect bar;
    QString colourTitle;
    QPointF colourTitleAt; // baseline starts
    std::vector<QLineF> colourTicks;
    std::vector<QString> colourLabels;
    std::vector<QPointF> colourLabelAt;
    // Colour key of a text column (in place of the bar): a swatch and a name per category, and
    // a last line "+ k more" when the key leaves categories out.
    std::vector<QRect> swatches;
    std::vector<QPointF> swatchLabelAt;
    QString moreText;
    QPointF moreAt;
    // Size legend: a reference symbol per mark of the scale, the largest first (edge in pixels,
    // centre), and the marks' labels.
    QString sizeTitle;
    QPointF sizeTitleAt;
    std::vector<float> symbolEdge;
    std::vector<QPointF> symbolAt;
    std::vector<QString> sizeLabels;
    std::vector<QPointF> sizeLabelAt;
};

// Lays out the legends for a picture. Does not draw.
LegendLayout layoutLegend(const PlotLegend& legend, const LegendGeometry& geometry);

// Draws the legends with the painter (which keeps its render hints) over what it holds.
void paintLegend(QPainter& painter, const PlotLegend& legend, const LegendGeometry& geometry);

// The geometry of the legends in a picture of the given size, whose scale is pictureScale pixels
// per projected unit, of a plot seen by camera.
LegendGeometry legendGeometry(
    const ZOLT3D_II_Viewer& camera, QSize picture, float pictureScale, bool whiteBackground);
