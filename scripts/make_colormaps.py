#!/usr/bin/python3
"""Writes scene/ColorMapTables.cpp: the 256-entry colour tables of the symbol colour maps.

viridis and cividis are matplotlib's published tables, taken as they stand; the diverging map
is matplotlib's "bwr" (blue, white, red) sampled at 256 points; the grey ramp runs from dark
to light grey, so that neither end vanishes into a black screen or white paper.

Only this generator needs matplotlib (Debian: python3-matplotlib); the build uses the file it
wrote, which is kept in the repository. Run it from the project root:
    /usr/bin/python3 scripts/make_colormaps.py > scene/ColorMapTables.cpp
"""

from matplotlib import colormaps
from matplotlib._cm_listed import _cividis_data, _viridis_data

ENTRIES = 256
GREY_LOW, GREY_HIGH = 0.15, 0.9


def channel(v):
    return max(0, min(255, int(round(v * 255.0))))


def argb(rgb):
    r, g, b = rgb[:3]
    return 0xFF000000 | channel(r) << 16 | channel(g) << 8 | channel(b)


def table(name, colours):
    assert len(colours) == ENTRIES, name
    words = ["0x%08X" % argb(c) for c in colours]
    lines = ["    " + ", ".join(words[i:i + 6]) + "," for i in range(0, ENTRIES, 6)]
    return "const std::uint32_t %s[kColorMapEntries] = {\n%s\n};\n" % (name, "\n".join(lines))


def main():
    bwr = colormaps["bwr"].resampled(ENTRIES)
    diverging = [bwr(i) for i in range(ENTRIES)]
    grey = []
    for i in range(ENTRIES):
        v = GREY_LOW + (GREY_HIGH - GREY_LOW) * i / (ENTRIES - 1)
        grey.append((v, v, v))
    print("// Written by scripts/make_colormaps.py from matplotlib's colour tables; do not edit.")
    print()
    print('#include "scene/ColorMap.h"')
    print()
    print("namespace kestrov::colormaps {")
    print()
    print("// clang-format off")
    print(table("viridis", _viridis_data))
    print(table("cividis", _cividis_data))
    print(table("grey", grey))
    print(table("diverging", diverging), end="")
    print("// clang-format on")
    print()
    print("} // namespace kestrov::colormaps")


if __name__ == "__main__":
    main()
