#pragma once

// Which of the frame's items reach each band of the screen's picture, found once per paint
// before the bands are drawn.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/ItemMapping.h"
#include "plot/ScreenPainter.h"

class SceneFrame;
class WorkerTeam;

namespace kestrov {

// Rows of the screen's picture that one worker draws at a time: small enough that their pixels
// and depths stay in the core's cache while the band's items are drawn.
constexpr int kScreenBandRows = 64;

// The entries of run `part` that reach `band`.
inline const std::vector<std::uint32_t>& bandBin(const ScreenScratch& scratch, int part, int band)
{
    const int bands = int(scratch.bins.size()) / std::max(scratch.parts, 1);
    return scratch.bins[std::size_t(part) * std::size_t(bands) + std::size_t(band)];
}

// The screen's bands: which symbols reach each band, found once per paint, in the cloud's order.
void binSymbols(const SceneFrame& frame, const Mapping& map, int height, int bands, ScreenScratch& scratch,
    WorkerTeam& team);

// The screen's bands for a frame of tetrahedra's outlines: the frame's items in its far-to-near
// order, each in the bins of the bands its face reaches; elements in every band's bin (they are
// few, and each band decides which of them reach it). The workers take a run of the order
// each, so that every band's items come in the frame's order.
void binInOrder(const SceneFrame& frame, const Mapping& map, int height, int bands, ScreenScratch& scratch,
    WorkerTeam& team);

} // namespace kestrov
