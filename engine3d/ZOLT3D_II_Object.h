#pragma once

#include "ExtVec3Df.h"
#include "Vec3Df.h"
#include "ZOLT3D_II_Element.h"

#include <cstddef>
#include <vector>

// One movable thing of a scene. Owns its vertices and the elements that point into them.
class ZOLT3D_II_Object
{
public:
    ZOLT3D_II_Object() = default;
    ZOLT3D_II_Object(const ZOLT3D_II_Object&) = delete;
    ZOLT3D_II_Object& operator=(const ZOLT3D_II_Object&) = delete;
    // Deletes the elements, then the vertices, each list from its last entry to its first.
    virtual ~ZOLT3D_II_Object();

    // Room for the given numbers of vertices and elements, so that a factory allocates each
    // list once.
    void reserve(int vertexCount, int elementCount);

    void addVertex(ExtVec3Df* v); // takes ownership
    void addElement(ZOLT3D_II_Element* e); // takes ownership; does not set the element's owner

    ExtVec3Df** getVertices(int& count);
    ZOLT3D_II_Element** getElements(int& count);

    ZOLT3D_II_Object* translate(float dx, float dy, float dz);
    // Turns the object by `angle` (right-hand rule) about `axis` through origin + pivot. The axis
    // need not have unit length; an axis of zero length (or one with non-numbers) leaves the
    // object unchanged.
    ZOLT3D_II_Object* rotate(const Vec3Df& pivot, float angle, const Vec3Df& axis);

    ZOLT3D_II_Object* setUserData(void* p);
    void* getUserData() const { return userData; }

    int getColor() const; // base colour of the first element, 0 without elements
    void setColor(int color);

    std::vector<ZOLT3D_II_Element*> elements;
    std::vector<ExtVec3Df*> vertices;
    Vec3Df origin;
    void* userData = nullptr; // not owned

private:
    void updateElements();
};
