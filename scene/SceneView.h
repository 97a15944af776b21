#pragma once

// A camera's view of a scene: the render engine with its camera and light, the library's elements
// that the last frame found visible (farthest first), and the frame of the data symbols. The plot
// widget keeps one for the screen; a picture made without a window keeps its own.

#include <vector>

#include "engine3d/SceneFrame.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Engine.h"

class PlotScene;

class SceneView
{
public:
    // The camera starts in the start view (PlotView.h), looking at the origin; the light sits at
    // the camera.
    SceneView();
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    ZOLT3D_II_Engine* engine() { return &m_engine; }
    ZOLT3D_II_Viewer* camera() const { return m_engine.viewer; }
    ZOLT3D_II_Light* light() { return &m_engine.light; }
    const ZOLT3D_II_Light& light() const { return m_engine.light; }

    // One frame: with lightAtCamera the light is put at the camera first; every vertex of the
    // scene's objects is projected, the visible elements are shaded and sorted farthest first,
    // and the symbols' frame is calculated. When memory runs out the frame is empty and failed()
    // tells so until the next calculate().
    void calculate(PlotScene& scene, bool lightAtCamera);
    // An empty frame, as after a scene without objects.
    void clear();
    bool failed() const { return m_failed; }
    void setFailed() { m_failed = true; }

    const SceneFrame& frame() const { return m_frame; }
    SceneFrame& frame() { return m_frame; }
    ZOLT3D_II_Element* const* elements() const { return m_elements.data(); }
    int elementCount() const { return m_elementCount; }

private:
    ZOLT3D_II_Engine m_engine;
    std::vector<ZOLT3D_II_Element*> m_elements;
    int m_elementCount = 0;
    SceneFrame m_frame;
    bool m_failed = false;
};
