#pragma once

// The screen's labels: drawn by QPainter, each laid over the pixels of a band that our
// rasteriser has drawn (ScreenPainter.h).

#include <cstdint>

class QImage;
class SceneFrame;
struct PixelBand;

namespace kestrov {

// How far above and below its baseline a label can reach, in pixels.
struct TextReach
{
    int above;
    int below;
};

// A label waiting to be drawn: the labels come last, farthest first, each over what lies farther.
struct PendingText
{
    float depth;
    std::uint32_t ref;
    float x, y;
    std::uint32_t colour;
};

// Draws one label into the band where it is at least as near as what the pixels show: the label
// is drawn by QPainter into a clear layer of its own and laid over those pixels (as painting it
// over the farther items would have done; nearer items keep their pixels). In a band without
// depths the pixels show only farther items yet, and the label is laid over all of them.
// `layer` is kept from one label to the next, and grows as needed.
void drawText(const PixelBand& band, const SceneFrame& frame, const PendingText& text, QImage& layer);

} // namespace kestrov
