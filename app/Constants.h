#pragma once

// Values that several parts of the program share. Each lives here once.

#include <QString>

namespace kestrov {

// Normalised units: every column is mapped linearly onto -kNormRange..+kNormRange. The range
// filter, the symbols' colour and size and the scene's cube all work in these units.
inline constexpr float kNormRange = 1000.0f;

// Projected units across the smaller side of a plot or picture: its scale is that side in
// pixels divided by this.
inline constexpr float kProjectedSpan = 1000.0f;

// Title of every warning box.
inline QString messageTitle()
{
    return QStringLiteral("QtKelm");
}

} // namespace kestrov
