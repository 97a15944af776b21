#include "Vec3Df.h"

#include <cmath>
#include <sstream>

float Vec3Df::length() const
{
    return std::sqrt(dot(*this));
}

std::string Vec3Df::toString() const
{
    std::ostringstream out;
    out << "(" << double(x) << ", " << double(y) << ", " << double(z) << ")";
    return out.str();
}
