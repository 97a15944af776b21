#pragma once

#include "Vec3Df.h"

// The shape every tetrahedral data symbol shares, for a half-size of 1: four alternate corners
// of the cube [-1, 1]^3 and the four triangles between them, wound as createTetrahedron winds
// them, so that their normals point into the solid. A symbol of size s is this shape scaled by
// s / 2 and moved to its position; scaling keeps the normals, so they are computed once.
class TetrahedronShape
{
public:
    static constexpr int corners = 4;
    static constexpr int faces = 4;

    // The corners, in the order of createTetrahedron's vertices.
    static const Vec3Df& corner(int k) { return shape().cornerOffsets[k]; }
    // Corner indices of face f, in drawing order (vertexA, vertexB, vertexC).
    static const int* face(int f) { return kFaces[f]; }
    // Unit normal of face f, pointing into the solid.
    static const Vec3Df& normal(int f) { return shape().normals[f]; }
    // Centroid of face f.
    static const Vec3Df& faceCenter(int f) { return shape().centers[f]; }
    // centroid . normal of face f (the same for all four faces): a face at position p with
    // half-size h is seen from eye e when (p - e) . normal > -h * thisValue.
    static float centerAlongNormal() { return shape().centerDotNormal; }

private:
    TetrahedronShape();
    static const TetrahedronShape& shape();

    static constexpr int kFaces[faces][3] = { { 0, 1, 2 }, { 2, 1, 3 }, { 1, 0, 3 }, { 0, 2, 3 } };
    Vec3Df cornerOffsets[corners];
    Vec3Df normals[faces];
    Vec3Df centers[faces];
    float centerDotNormal;
};
