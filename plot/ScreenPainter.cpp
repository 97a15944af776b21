#include "plot/ScreenPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine3d/SceneFrame.h"
#include "engine3d/TetrahedronShape.h"
#include "engine3d/WorkerTeam.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Engine.h"
#include "plot/ItemMapping.h"
#include "plot/Rasteriser.h"
#include "plot/ScreenBins.h"
#include "plot/ScreenLabels.h"
#include "plot/TileDepths.h"

using namespace kestrov;

namespace {

// A tetrahedron on the screen: its corners in pixels, and its shown faces with their depths and
// corners.
struct ScreenSymbol
{
    float cx[4], cy[4];
    unsigned shown = 0;
    float faceDepth[4];
    float nearest = 0.0f; // of the shown faces
    float faceX[4][3], faceY[4][3];
    unsigned drawnFaces = 0; // shown faces whose corners the rasteriser draws

    void place(const SceneFrame& frame, std::size_t i, const Mapping& map)
    {
        for (int k = 0; k < 4; ++k) {
            const SceneFrame::Point2& c = frame.corner(i, k);
            mapPoint(map, c.x, c.y, cx[k], cy[k]);
        }
        shown = frame.shownFaces(i);
        // The faces by their bits (a test per face would often be guessed wrong).
        nearest = std::numeric_limits<float>::infinity();
        for (unsigned rest = shown; rest; rest &= rest - 1) {
            const int f = std::countr_zero(rest);
            faceDepth[f] = frame.depth(frame.symbolItem(i, f));
            nearest = std::min(nearest, faceDepth[f]);
        }
    }

    void placeFaces()
    {
        drawnFaces = 0;
        for (unsigned rest = shown; rest; rest &= rest - 1) {
            const int f = std::countr_zero(rest);
            const int* corner = TetrahedronShape::face(f);
            for (int k = 0; k < 3; ++k) {
                faceX[f][k] = cx[corner[k]];
                faceY[f][k] = cy[corner[k]];
            }
            if (drawable(faceX[f], faceY[f]))
                drawnFaces |= 1u << f;
        }
    }

    // The edges that face f draws itself. Two drawn faces share an edge; it is drawn once, by the
    // face whose pixels would show there (the nearer, or the later of two at the same depth),
    // which leaves every pixel as drawing it twice would.
    unsigned ownEdges(int f) const
    {
        unsigned edges = 7u;
        for (int e = 0; e < 3; ++e) {
            const int g = TetrahedronShape::neighbour(f, e);
            if ((drawnFaces & (1u << g))
                && (faceDepth[g] < faceDepth[f] || (faceDepth[g] == faceDepth[f] && g > f)))
                edges &= ~(1u << e);
        }
        return edges;
    }
};

// Symbols ahead of the one drawn are asked for early, so that their reads overlap.
constexpr std::size_t kSymbolsAhead = 12;

// One band of the screen's picture as both ways of painting it see it: its pixels, cleared; the
// count of the items whose top row lies in the band (so that every drawn item is counted by one
// band); the drawing of triangles and of the library's elements; the labels waiting to be drawn.
class BandPaint
{
public:
    // Rows of the band `band`; with `depths` (laid out as the pixels), each pixel keeps the
    // nearest item, without them each item paints over what is there.
    BandPaint(QImage& image, int band, float* depths, const SceneFrame& frame,
        const FramePaintOptions& options, const Mapping& map, const LabelPlacement& labels,
        TextReach textReach)
        : m_frame(frame)
        , m_options(options)
        , m_map(map)
        , m_labels(labels)
        , m_textReach(textReach)
    {
        const int height = image.height();
        m_top = band * kScreenBandRows;
        m_bottom = std::min(m_top + kScreenBandRows, height);
        m_lastBand = m_bottom == height;
        m_pixels.bits = reinterpret_cast<std::uint32_t*>(image.bits());
        m_pixels.stride = image.bytesPerLine() / qsizetype(sizeof(std::uint32_t));
        m_pixels.depths = depths;
        m_pixels.width = image.width();
        m_pixels.top = m_top;
        m_pixels.bottom = m_bottom;
        for (int y = m_top; y < m_bottom; ++y) {
            if (depths)
                std::fill(m_pixels.depthRow(y), m_pixels.depthRow(y) + m_pixels.width,
                    std::numeric_limits<float>::infinity());
            if (options.clear)
                std::fill(m_pixels.row(y), m_pixels.row(y) + m_pixels.width, options.background);
        }
        m_reachTop = float(m_top) - 1.0f;
        m_reachBottom = float(m_bottom) + 1.0f;
    }

    const PixelBand& pixels() const { return m_pixels; }
    int drawn() const { return m_drawn; }

    // Whether an item spanning rows [rowTop, rowBottom] reaches the band; counts it where it
    // starts.
    bool reaches(float rowTop, float rowBottom)
    {
        if (!(rowBottom >= m_reachTop && rowTop <= m_reachBottom))
            return false; // out of the band, or not a number
        if ((rowTop >= float(m_top) || m_top == 0) && (rowTop < float(m_bottom) || m_lastBand))
            ++m_drawn;
        return true;
    }

    void drawTriangle(const float* x, const float* y, unsigned edges, std::uint32_t colour, float depth)
    {
        const float rowTop = std::min({ y[0], y[1], y[2] });
        const float rowBottom = std::max({ y[0], y[1], y[2] });
        if (!reaches(rowTop, rowBottom))
            return;
        if (m_options.fill)
            fillTriangle(m_pixels, x, y, colour, depth);
        outlineTriangle(m_pixels, x, y, edges, colour, depth);
    }

    // Element j of the frame; its label, if it is one, waits. `inOrder`: the items come farthest
    // first, and the labels waiting are drawn before a nearer item.
    void drawElement(int j, bool inOrder)
    {
        if (m_labels.leftOut[std::size_t(j)])
            return; // a label that would cover a nearer one, or the mark of a name left out
        const std::uint32_t ref = SceneFrame::elementTag | std::uint32_t(j);
        MappedItem m;
        mapItem(m_frame, ref, m_map, m);
        if (m.corners == 0)
            return;
        const float depth = m_frame.element(ref)->depth;
        const std::uint32_t colour = itemColour(m_frame, ref, m_map);
        if (inOrder && m.type != ZOLT3D_II_Element::Text)
            drawTextsBefore(depth);
        switch (m.type) {
        case ZOLT3D_II_Element::Polygon:
            drawTriangle(m.x, m.y, 7u, colour, depth);
            break;
        case ZOLT3D_II_Element::Line: {
            // Between whole pixels, as QPainter's integer lines.
            const float x0 = float(truncatePixel(m.x[0])), y0 = float(truncatePixel(m.y[0]));
            const float x1 = float(truncatePixel(m.x[1])), y1 = float(truncatePixel(m.y[1]));
            if (reaches(std::min(y0, y1), std::max(y0, y1)))
                drawLine(m_pixels, x0, y0, x1, y1, colour, depth);
            break;
        }
        case ZOLT3D_II_Element::Point: {
            const int py = truncatePixel(m.y[0]);
            if (reaches(float(py), float(py)))
                drawPixel(m_pixels, truncatePixel(m.x[0]), py, colour, depth);
            break;
        }
        case ZOLT3D_II_Element::Text:
            if (reaches(m.y[0] - float(m_textReach.above), m.y[0] + float(m_textReach.below)))
                m_texts.push_back({ depth, ref, m.x[0], m.y[0], colour });
            break;
        default:
            break;
        }
    }

    // In order: the labels waiting are drawn once an item nearer than they are comes.
    void drawTextsBefore(float depth)
    {
        if (!m_texts.empty()
            && ZOLT3D_II_Engine::paintKey(depth) > ZOLT3D_II_Engine::paintKey(m_texts.back().depth))
            drawTexts();
    }

    // The labels waiting, farthest first, and of equal depths in the order they came.
    void sortTexts()
    {
        std::stable_sort(m_texts.begin(), m_texts.end(), [](const PendingText& a, const PendingText& b) {
            return ZOLT3D_II_Engine::paintKey(a.depth) < ZOLT3D_II_Engine::paintKey(b.depth);
        });
    }

    void drawTexts()
    {
        for (const PendingText& text : m_texts)
            drawText(m_pixels, m_frame, text, m_layer);
        m_texts.clear();
    }

private:
    PixelBand m_pixels;
    const SceneFrame& m_frame;
    const FramePaintOptions& m_options;
    const Mapping& m_map;
    const LabelPlacement& m_labels;
    TextReach m_textReach;
    int m_top = 0;
    int m_bottom = 0;
    bool m_lastBand = false;
    float m_reachTop = 0.0f;
    float m_reachBottom = 0.0f;
    int m_drawn = 0;
    // Labels wait: in a band with depths until the end, otherwise until a nearer item comes.
    std::vector<PendingText> m_texts;
    QImage m_layer;
};

// A band of a frame of tetrahedra's outlines: the band's items come in the frame's far-to-near
// order and each simply paints over what is there, which gives the same picture without a
// depth per pixel; each label is drawn once the items up to its depth are. Returns the count of
// the items that start in the band.
int paintBandInOrder(QImage& image, const ScreenScratch& scratch, int band, const SceneFrame& frame,
    const FramePaintOptions& options, const Mapping& map, TextReach textReach)
{
    BandPaint paint(image, band, nullptr, frame, options, map, scratch.labels, textReach);
    ScreenSymbol symbol;
    for (int part = 0; part < scratch.parts; ++part) {
        const std::vector<std::uint32_t>& bin = bandBin(scratch, part, band);
        for (std::size_t k = 0; k < bin.size(); ++k) {
            const std::uint32_t ref = bin[k];
            if (SceneFrame::isElement(ref)) {
                paint.drawElement(int(ref & ~SceneFrame::elementTag), true);
                continue;
            }
            if (k + kSymbolsAhead < bin.size() && !SceneFrame::isElement(bin[k + kSymbolsAhead]))
                frame.prefetch(frame.symbolOf(bin[k + kSymbolsAhead]));
            const int f = frame.faceOf(ref);
            symbol.place(frame, frame.symbolOf(ref), map);
            symbol.placeFaces();
            paint.drawTextsBefore(symbol.faceDepth[f]);
            paint.drawTriangle(symbol.faceX[f], symbol.faceY[f], symbol.ownEdges(f),
                itemColour(frame, ref, map), symbol.faceDepth[f]);
        }
    }
    paint.drawTexts();
    return paint.drawn();
}

// A band of a filled frame, or of points: the band's symbols (in the cloud's order) and every
// element are drawn by our rasteriser against the band's depths, which gives the picture of
// painting them farthest first without sorting; labels last, each over the pixels that show
// farther items. Returns the count of the items that start in the band.
int paintBandWithDepths(QImage& image, ScreenScratch& scratch, int worker, int band, const SceneFrame& frame,
    const FramePaintOptions& options, const Mapping& map, TextReach textReach)
{
    BandPaint paint(image, band, scratch.depths.data(), frame, options, map, scratch.labels, textReach);
    const PixelBand& pixels = paint.pixels();

    // The symbols that reach the band, in the cloud's order. In a filled frame, symbols that
    // nearer ones already hide wherever they could show are passed over.
    const bool hideTest = options.fill && frame.tetrahedra();
    TileDepths tiles;
    if (hideTest)
        tiles.reset(pixels, scratch.tileDepths[std::size_t(worker)]);
    ScreenSymbol symbol;
    int points = 0;
    for (int part = 0; part < scratch.parts; ++part) {
        const std::vector<std::uint32_t>& bin = bandBin(scratch, part, band);
        if (!frame.tetrahedra()) {
            for (std::size_t k = 0; k + 3 < bin.size(); k += 4)
                drawPixel(pixels, int(bin[k]), int(bin[k + 1]), bin[k + 2], std::bit_cast<float>(bin[k + 3]));
            points += int(bin.size() / 4);
            continue;
        }
        for (std::size_t k = 0; k < bin.size(); ++k) {
            if (k + kSymbolsAhead < bin.size())
                frame.prefetch(bin[k + kSymbolsAhead]);
            const std::uint32_t i = bin[k];
            symbol.place(frame, i, map);
            PixelBox box;
            const bool boxed = hideTest && symbolBox(symbol.cx, symbol.cy, pixels, box);
            if (boxed && tiles.hides(box, symbol.nearest)) {
                // Nearer pixels hide it wherever it could show. It is in the picture all the
                // same, and counted as its faces would be.
                for (unsigned rest = symbol.shown; rest; rest &= rest - 1) {
                    const int* c = TetrahedronShape::face(std::countr_zero(rest));
                    const float* cy = symbol.cy;
                    paint.reaches(std::min({ cy[c[0]], cy[c[1]], cy[c[2]] }),
                        std::max({ cy[c[0]], cy[c[1]], cy[c[2]] }));
                }
                continue;
            }
            symbol.placeFaces();
            for (unsigned rest = symbol.shown; rest; rest &= rest - 1) {
                const int f = std::countr_zero(rest);
                paint.drawTriangle(symbol.faceX[f], symbol.faceY[f], symbol.ownEdges(f),
                    itemColour(frame, frame.symbolItem(i, f), map), symbol.faceDepth[f]);
            }
            if (boxed)
                tiles.touched(box);
        }
    }

    // The library's elements, then the labels, farthest first, and of equal depths in their
    // order in the list.
    for (int j = 0; j < frame.elementCount(); ++j)
        paint.drawElement(j, false);
    paint.sortTexts();
    paint.drawTexts();
    return paint.drawn() + points;
}

} // namespace

int paintFrame(QImage& image, ScreenScratch& scratch, const SceneFrame& frame,
    const FramePaintOptions& options, WorkerTeam& team)
{
    if (image.isNull() || image.depth() != 32)
        return 0;
    const Mapping map = mappingFor(options);
    const int height = image.height();
    const int bands = (height + kScreenBandRows - 1) / kScreenBandRows;
    // Outlines cover few pixels each: painting the items in the frame's order over each other
    // costs less than testing a depth at every pixel, and the order's sort is less again, as
    // long as the symbols' records that the order reads, scattered, stay within the cache.
    scratch.inOrder = !options.fill && frame.tetrahedra() && frame.symbolCount() <= scratch.maxSymbolsInOrder;
    if (scratch.inOrder) {
        binInOrder(frame, map, height, bands, scratch, team);
    } else {
        scratch.depths.resize(
            std::size_t(image.bytesPerLine() / qsizetype(sizeof(std::uint32_t))) * std::size_t(height));
        binSymbols(frame, map, height, bands, scratch, team);
    }
    // Labels are drawn with the picture's default font.
    const QFontMetrics metrics { QFont() };
    placeLabels(frame, options, metrics, scratch.labels);
    const TextReach textReach { metrics.ascent() + 2, metrics.descent() + 2 };
    // The bands in turn to the workers; a small frame is drawn by the calling thread alone.
    const std::size_t items = frame.symbolItems() + std::size_t(frame.elementCount());
    const int workers = items >= kMinItemsForBands ? std::min(team.members(), bands) : 1;
    std::vector<int> drawn(std::size_t(workers), 0);
    scratch.tileDepths.resize(std::size_t(workers));
    // Each worker takes the next band not yet taken, so that a worker whose core is slowed by
    // other work takes fewer.
    std::atomic<int> nextBand { 0 };
    team.run(workers, [&](int worker) {
        for (int band = nextBand++; band < bands; band = nextBand++)
            drawn[std::size_t(worker)] += scratch.inOrder
                ? paintBandInOrder(image, scratch, band, frame, options, map, textReach)
                : paintBandWithDepths(image, scratch, worker, band, frame, options, map, textReach);
    });
    int total = 0;
    for (int n : drawn)
        total += n;
    return total;
}
