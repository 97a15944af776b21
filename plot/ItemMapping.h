#pragma once

// A frame's items as the painters draw them: their pixel corners, colours and texts.

#include <QString>
#include <cstdint>

#include "engine3d/ExtVec3Df.h"
#include "engine3d/ProjectedUnits.h"
#include "engine3d/SceneFrame.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "plot/FramePaintOptions.h"

namespace kestrov {

inline int truncatePixel(float v)
{
    return truncateBounded(v);
}

// Grey and white (red = green = blue) at a quarter of their brightness, so that axes, ticks,
// labels and the cube stay visible on a white background.
inline std::uint32_t darkenedGrey(std::uint32_t c)
{
    const std::uint32_t r = (c >> 16) & 0xFFu;
    const std::uint32_t g = (c >> 8) & 0xFFu;
    const std::uint32_t b = c & 0xFFu;
    if (r != g || g != b)
        return c;
    return (c & 0xFF000000u) | ((c >> 2) & 0x003F3F3Fu);
}

// One item as the drawing calls need it: type and pixel coordinates. Its colour is looked up
// only when it is drawn (a symbol's face is lit then).
struct MappedItem
{
    std::uint32_t ref;
    int type;
    int corners; // mapped corners: 3 for a triangle, 2 for a line, 1 for a point or text
    float x[3];
    float y[3];
};

struct Mapping
{
    float halfW;
    float halfH;
    float s;
    bool darken;
};

inline Mapping mappingFor(const FramePaintOptions& options)
{
    return Mapping { float(options.halfWidth), float(options.halfHeight), options.scale, options.darkenGrey };
}

inline void mapPoint(const Mapping& map, float px, float py, float& x, float& y)
{
    x = map.halfW + map.s * px;
    y = map.halfH - map.s * py;
}

// Type and pixel corners of an item; an element of a type that is not drawn gets no corners.
inline void mapItem(const SceneFrame& frame, std::uint32_t ref, const Mapping& map, MappedItem& m)
{
    m.ref = ref;
    if (!SceneFrame::isElement(ref)) {
        SceneFrame::Point2 p[3];
        m.corners = frame.corners(ref, p);
        m.type = m.corners == 3 ? ZOLT3D_II_Element::Polygon : ZOLT3D_II_Element::Point;
        for (int k = 0; k < m.corners; ++k)
            mapPoint(map, p[k].x, p[k].y, m.x[k], m.y[k]);
        return;
    }
    const ZOLT3D_II_Element* e = frame.element(ref);
    m.type = e->type;
    const ExtVec3Df* vertices[3] = { e->vertexA, e->vertexB, e->vertexC };
    switch (m.type) {
    case ZOLT3D_II_Element::Polygon:
        m.corners = 3;
        break;
    case ZOLT3D_II_Element::Line:
        m.corners = 2;
        break;
    case ZOLT3D_II_Element::Point:
    case ZOLT3D_II_Element::Text:
        m.corners = 1;
        break;
    default:
        m.corners = 0;
        return;
    }
    for (int k = 0; k < m.corners; ++k)
        mapPoint(map, vertices[k]->projected.x, vertices[k]->projected.y, m.x[k], m.y[k]);
}

inline std::uint32_t itemColour(const SceneFrame& frame, std::uint32_t ref, const Mapping& map)
{
    const std::uint32_t c = std::uint32_t(
        SceneFrame::isElement(ref) ? frame.element(ref)->shadedColor : frame.shadedColor(ref));
    return map.darken ? darkenedGrey(c) : c;
}

// The text of a label element.
QString textOf(const SceneFrame& frame, std::uint32_t ref);

} // namespace kestrov
