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
    static const Vec3Df& corner(int k) { return shared.cornerOffsets[k]; }
    // Corner indices of face f, in drawing order (vertexA, vertexB, vertexC).
    static const int* face(int f) { return kFaces[f]; }
    // The face that shares edge e of face f, the edge from corner e to corner (e + 1) % 3 of
    // face(f): the one face without face f's third corner.
    static int neighbour(int f, int e) { return kNeighbours[f][e]; }
    // Unit normal of face f, pointing into the solid.
    static const Vec3Df& normal(int f) { return shared.normals[f]; }
    // Centroid of face f.
    static const Vec3Df& faceCenter(int f) { return shared.centers[f]; }
    // centroid . normal of face f (the same for all four faces): a face at position p with
    // half-size h is seen from eye e when (p - e) . normal > -h * thisValue.
    static float centerAlongNormal() { return shared.centerDotNormal; }
    // How many faces the bits of a 4-bit mask name.
    static int count(unsigned faces) { return kCounts[faces & 15u]; }

private:
    TetrahedronShape();
    // Made when the program starts; only read after that.
    static const TetrahedronShape shared;
    static constexpr int kCounts[16] = { 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4 };

    static constexpr int kFaces[faces][3] = { { 0, 1, 2 }, { 2, 1, 3 }, { 1, 0, 3 }, { 0, 2, 3 } };
    // kNeighbours[f][e]: the face that lacks corner kFaces[f][(e + 2) % 3].
    static constexpr int kNeighbours[faces][3] = { { 2, 1, 3 }, { 0, 2, 3 }, { 0, 3, 1 }, { 0, 1, 2 } };
    Vec3Df cornerOffsets[corners];
    Vec3Df normals[faces];
    Vec3Df centers[faces];
    float centerDotNormal;
};
