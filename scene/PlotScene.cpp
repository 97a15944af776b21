/*
 * Deletes the objects the scene owns; clear() also empties the list, so the destructor cannot
 * delete them twice.
 */
#include "scene/PlotScene.h"

PlotScene::~PlotScene()
{
    for (ZOLT3D_II_Object* object : m_objects)
        delete object;
}

void PlotScene::addObject(ZOLT3D_II_Object* object)
{
    m_objects.push_back(object);
}

void PlotScene::clear()
{
    for (ZOLT3D_II_Object* object : m_objects)
        delete object;
    m_objects.clear();
    m_symbols.clear(); // keeps its storage for the next scene
}
