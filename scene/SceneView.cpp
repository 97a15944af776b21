#include "scene/SceneView.h"

#include <new>

#include "engine3d/WorkerTeam.h"
#include "scene/CameraView.h"
#include "scene/PlotScene.h"

SceneView::SceneView()
{
    kestrov::placeCamera(CameraView(), *m_engine.viewer);
}

void SceneView::calculate(PlotScene& scene, bool lightAtCamera)
{
    ZOLT3D_II_Viewer& camera = *m_engine.viewer;
    if (lightAtCamera)
        m_engine.light.setPosition(camera.getPosition());
    std::vector<ZOLT3D_II_Object*>& objects = scene.objects();
    // Room for every element of the library objects: none is ever left out of a frame.
    std::size_t capacity = 0;
    for (const ZOLT3D_II_Object* object : objects)
        capacity += object ? object->elements.size() : 0;
    m_failed = false;
    try {
        if (m_elements.size() < capacity)
            m_elements.resize(capacity);
        const int objectCount = int(objects.size());
        m_engine.calculate(
            objects.data(), objectCount, m_elements.data(), m_elementCount, int(m_elements.size()));
        m_engine.sortByDepth(m_elements.data(), m_elementCount);
        m_frame.calculate(
            scene.symbols(), camera, m_engine.light, m_elements.data(), m_elementCount, WorkerTeam::shared());
    } catch (const std::bad_alloc&) {
        // No memory for this frame: it shows nothing rather than part of the scene.
        clear();
        m_failed = true;
    }
}

void SceneView::clear()
{
    m_elementCount = 0;
    m_frame.clear();
}
