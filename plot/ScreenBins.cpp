#include "plot/ScreenBins.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "engine3d/SceneFrame.h"
#include "engine3d/TetrahedronShape.h"
#include "engine3d/WorkerTeam.h"

namespace kestrov {

namespace {

// Which bands of `rows` rows an item spanning pixel rows [top, bottom] reaches (with the
// one-pixel margin of a band's own test); false when it reaches none, or a row is not a number.
inline bool bandsReached(float top, float bottom, int height, int& first, int& last)
{
    if (!(bottom >= -1.0f && top <= float(height) + 1.0f))
        return false;
    first = std::max(0, int(std::max(top - 1.0f, 0.0f)) / kScreenBandRows);
    last = std::min(
        (height - 1) / kScreenBandRows, int(std::min(bottom + 1.0f, float(height - 1))) / kScreenBandRows);
    return first <= last;
}

// The pixel rows that the corners `corners[0..count)` of tetrahedron i span.
inline void symbolRows(const SceneFrame& frame, const Mapping& map, std::size_t i, const int* corners,
    int count, float& top, float& bottom)
{
    top = bottom = map.halfH - map.s * frame.corner(i, corners[0]).y;
    for (int k = 1; k < count; ++k) {
        const float y = map.halfH - map.s * frame.corner(i, corners[k]).y;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
}

// Fills the bands' bins on the team's workers: `count` entries in runs, one run per worker, each
// into bins of its own, so that every band's entries come in the entries' order.
// `fill(bins, from, to)` puts the entries [from, to) into the bins of one run (one bin per band,
// emptied, with the storage of the paint before).
template<typename Fill>
void binInRuns(std::size_t count, int bands, ScreenScratch& scratch, WorkerTeam& team, Fill&& fill)
{
    const int parts = count >= SceneFrame::parallelMinimum ? team.members() : 1;
    scratch.parts = parts;
    scratch.bins.resize(std::size_t(parts) * std::size_t(bands));
    team.run(parts, [&](int part) {
        std::vector<std::uint32_t>* bins = scratch.bins.data() + std::size_t(part) * std::size_t(bands);
        for (int b = 0; b < bands; ++b)
            bins[b].clear();
        fill(bins, count * std::size_t(part) / std::size_t(parts),
            count * std::size_t(part + 1) / std::size_t(parts));
    });
}

} // namespace

void binSymbols(const SceneFrame& frame, const Mapping& map, int height, int bands, ScreenScratch& scratch,
    WorkerTeam& team)
{
    binInRuns(frame.symbolCount(), bands, scratch, team,
        [&](std::vector<std::uint32_t>* bins, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                if (frame.repeatsPrevious(i))
                    continue; // its pixels are drawn already
                float top, bottom;
                if (!frame.tetrahedra()) {
                    // A point is one pixel of one band: it is placed here once, so that its band
                    // only writes it.
                    const SceneFrame::Point2& p = frame.corner(i, 0);
                    float x, y;
                    mapPoint(map, p.x, p.y, x, y);
                    const int row = truncatePixel(y);
                    if (row < 0 || row >= height)
                        continue;
                    std::vector<std::uint32_t>& bin = bins[row / kScreenBandRows];
                    bin.push_back(std::uint32_t(truncatePixel(x)));
                    bin.push_back(std::uint32_t(row));
                    bin.push_back(itemColour(frame, std::uint32_t(i), map));
                    bin.push_back(std::bit_cast<std::uint32_t>(frame.depth(std::uint32_t(i))));
                    continue;
                }
                if (!frame.shownFaces(i))
                    continue;
                static constexpr int kAllCorners[4] = { 0, 1, 2, 3 };
                symbolRows(frame, map, i, kAllCorners, 4, top, bottom);
                int first, last;
                if (!bandsReached(top, bottom, height, first, last))
                    continue;
                for (int b = first; b <= last; ++b)
                    bins[b].push_back(std::uint32_t(i));
            }
        });
}

void binInOrder(const SceneFrame& frame, const Mapping& map, int height, int bands, ScreenScratch& scratch,
    WorkerTeam& team)
{
    // itemCount sorts the frame's items, once.
    binInRuns(frame.itemCount(), bands, scratch, team,
        [&](std::vector<std::uint32_t>* bins, std::size_t from, std::size_t to) {
            // The order's faces lie scattered over the cloud: the ones ahead are asked for early, so
            // that their reads overlap.
            constexpr std::size_t kAhead = 16;
            for (std::size_t k = from; k < to; ++k) {
                if (k + kAhead < to && !SceneFrame::isElement(frame.item(k + kAhead)))
                    frame.prefetch(frame.symbolOf(frame.item(k + kAhead)));
                const std::uint32_t ref = frame.item(k);
                if (SceneFrame::isElement(ref)) {
                    for (int b = 0; b < bands; ++b)
                        bins[b].push_back(ref);
                    continue;
                }
                const std::size_t i = frame.symbolOf(ref);
                float top, bottom;
                symbolRows(frame, map, i, TetrahedronShape::face(frame.faceOf(ref)), 3, top, bottom);
                int first, last;
                if (!bandsReached(top, bottom, height, first, last))
                    continue;
                for (int b = first; b <= last; ++b)
                    bins[b].push_back(ref);
            }
        });
}

} // namespace kestrov
