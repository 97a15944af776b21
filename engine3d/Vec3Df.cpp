/*
 * Formats a vector through a string stream, at six significant digits per number.
 */
#include "Vec3Df.h"

#include <sstream>

std::string Vec3Df::toString() const
{
    std::ostringstream out;
    out << "(" << double(x) << ", " << double(y) << ", " << double(z) << ")";
    return out.str();
}
