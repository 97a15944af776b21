/*
 * Collects the frame's text elements, sorts them so that those to place first come last, and walks
 * the list backwards, testing each box against the boxes kept so far. Marks of dropped names are
 * gathered on the way and flagged in a second pass, because a label holds its mark as a pointer
 * while leftOut is indexed by element number. Both result vectors are reset before the early
 * returns, so a reused placement carries nothing over from an earlier frame.
 */
#include "plot/LabelPlacement.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

#include "engine3d/SceneFrame.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Engine.h"
#include "engine3d/ZOLT3D_II_Text.h"
#include "plot/ItemMapping.h"

using namespace kestrov;

void placeLabels(const SceneFrame& frame, const FramePaintOptions& options, const QFontMetrics& metrics,
    LabelPlacement& placement)
{
    const Mapping map { float(options.halfWidth), float(options.halfHeight), options.scale, false };
    placement.leftOut.assign(std::size_t(frame.elementCount()), 0);
    placement.boxes.clear();
    // The labels in the order they are placed in, backwards: the other labels before the names,
    // each group in painting order (farthest first, of equal depths in the list's order).
    struct Label
    {
        bool name;
        std::uint32_t key;
        int element;
    };
    std::vector<Label> labels;
    for (int j = 0; j < frame.elementCount(); ++j) {
        const ZOLT3D_II_Element* e = frame.element(j);
        if (e->type == ZOLT3D_II_Element::Text)
            labels.push_back({ static_cast<const ZOLT3D_II_Text*>(e)->namedMark != nullptr,
                ZOLT3D_II_Engine::paintKey(e->depth), j });
    }
    if (labels.size() < 2)
        return; // nothing to collide with (and a scene without labels costs nothing)
    // Names with keys 5 and 9 and another label with key 7 sort to 7, 5, 9, so the backward walk
    // places 9, 5, 7.
    std::stable_sort(labels.begin(), labels.end(),
        [](const Label& a, const Label& b) { return a.name != b.name ? b.name : a.key < b.key; });
    placement.boxes.reserve(labels.size());
    std::vector<const ZOLT3D_II_Element*> marksLeftOut;
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        const std::uint32_t ref = SceneFrame::elementTag | std::uint32_t(it->element);
        MappedItem m;
        mapItem(frame, ref, map, m);
        const QString text = textOf(frame, ref);
        // An empty text is neither flagged nor boxed, and its mark stays.
        if (text.isEmpty())
            continue;
        const QRect box = metrics.boundingRect(text).translated(truncatePixel(m.x[0]), truncatePixel(m.y[0]));
        const bool covers = std::any_of(placement.boxes.begin(), placement.boxes.end(),
            [&box](const QRect& kept) { return kept.intersects(box); });
        if (covers) {
            placement.leftOut[std::size_t(it->element)] = 1;
            if (it->name)
                marksLeftOut.push_back(
                    static_cast<const ZOLT3D_II_Text*>(frame.element(it->element))->namedMark);
        } else {
            // Only kept boxes block later labels; a label left out reserves no space.
            placement.boxes.push_back(box);
        }
    }
    if (marksLeftOut.empty())
        return;
    // Sorted by address for the binary search below; duplicates do no harm.
    std::sort(marksLeftOut.begin(), marksLeftOut.end());
    for (int j = 0; j < frame.elementCount(); ++j) {
        if (std::binary_search(marksLeftOut.begin(), marksLeftOut.end(), frame.element(j)))
            placement.leftOut[std::size_t(j)] = 1;
    }
}
