#pragma once

// Normalised units: every column is mapped linearly onto -kNormRange..+kNormRange. The range
// filter, the symbols' colour and size and the scene's cube all work in these units.

namespace kestrov {

inline constexpr float kNormRange = 1000.0f;

} // namespace kestrov
