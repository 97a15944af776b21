#include "TetrahedronShape.h"

TetrahedronShape::TetrahedronShape()
    : cornerOffsets { { 1, -1, 1 }, { -1, 1, 1 }, { 1, 1, -1 }, { -1, -1, -1 } }
{
    for (int f = 0; f < faces; ++f) {
        const Vec3Df& a = cornerOffsets[kFaces[f][0]];
        const Vec3Df& b = cornerOffsets[kFaces[f][1]];
        const Vec3Df& c = cornerOffsets[kFaces[f][2]];
        centers[f] = (a + b + c) / 3.0f;
        // (B - A) x (C - B) in the usual notation, as a polygon computes its normal.
        normals[f] = (c - b).cross(b - a).normalized();
    }
    centerDotNormal = centers[0].dot(normals[0]);
}

const TetrahedronShape TetrahedronShape::shared;
