#pragma once

// A plot: shows a scene (library objects for axes, ticks, labels and the cube, and a compact
// cloud of data symbols) through its own view (engine, camera, light, frame), paints the frame
// and turns mouse and keys into camera moves, a hover display and an area selection.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "plot/LegendPainter.h"
#include "plot/PictureExporter.h"
#include "plot/ScreenPainter.h"
#include "scene/PlotScene.h"
#include "scene/SceneView.h"
#include "table/DisplayTupel.h"
#include "ui_DrawWidget.h"

class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QTimer;
class QWheelEvent;

class DrawWidget : public QWidget, public Ui::drawWidget
{
    Q_OBJECT

public:
    // What a drag with a button does.
    enum class MouseMode
    {
        Zoom = 0, // vertical movement zooms; horizontal rolls when the camera is not kept upright
        Rotate = 1, // pitch and yaw, and the other plot follows
        None = 2,
    };

    // Delay before the value box of a hovered symbol appears.
    static constexpr int kHoverDelayMs = 750;

    // What moved the camera (viewMoved()).
    enum class Gesture
    {
        Drag, // a drag that turned, zoomed or rolled, once its button is released
        Keys, // an arrow key
        Wheel, // a notch of the mouse wheel
        NewCenter, // a click that made a symbol the centre
    };
    Q_ENUM(Gesture)

    // withInfo: the plot has a value box and shows what is under the pointer.
    explicit DrawWidget(bool withInfo);
    ~DrawWidget() override;

    // The scene: library objects (owned from here on) and the data symbols. clearObjects()
    // empties both; fill symbols() after it, then calc() and update().
    void addObject(ZOLT3D_II_Object* obj);
    void clearObjects();
    PlotScene& scene() { return m_scene; }
    SymbolCloud& symbols() { return m_scene.symbols(); }
    const SymbolCloud& symbols() const { return m_scene.symbols(); }
    const std::vector<ZOLT3D_II_Object*>& objects() const { return m_scene.objects(); }
    int objectCount() const { return int(m_scene.objects().size()); }
    // The frame of the last calc(): what is drawn, farthest first.
    const SceneFrame& frame() const { return m_view.frame(); }
    ZOLT3D_II_Element* const* elements() const { return m_view.elements(); }
    int elementCount() const { return m_view.elementCount(); }
    // The value box asks it for the record of a hovered symbol's row.
    void setRowDescriber(std::function<DisplayTupel(int row)> describer);
    // The legends drawn over the frame (none by default); a change repaints.
    void setLegend(const PlotLegend& legend);
    const PlotLegend& legend() const { return m_scene.legend(); }
    // Where and how large the legends are in a picture of the given size and scale.
    LegendGeometry legendGeometry(QSize picture, float pictureScale, bool whiteBackground) const;
    // Writes pictures of the current frame as the plot shows it now, carrying the view that
    // setPictureView() gives.
    PictureExporter exporter() const;
    void setPictureView(PictureExporter::ViewText view) { m_pictureView = std::move(view); }
    // The symbol under the pointer, or -1.
    int highlightedSymbol() const { return m_highlightSymbol; }
    // Whether the last calc(), or a paint since, found no memory for the frame, which then
    // shows nothing of the scene until the next calc().
    bool frameFailed() const { return m_view.failed(); }

    void setLeftButtonMode(MouseMode mode);
    void setRightButtonMode(MouseMode mode);
    MouseMode leftButtonMode() const { return m_leftButtonMode; }
    MouseMode rightButtonMode() const { return m_rightButtonMode; }
    // Whether the mouse wheel zooms this plot (off by default): a notch forward enlarges the
    // picture by kWheelZoomFactor, one backward shrinks it as much.
    static constexpr double kWheelZoomFactor = 1.1;
    void setWheelZooms(bool zooms) { m_wheelZooms = zooms; }
    bool wheelZooms() const { return m_wheelZooms; }

    // The engine with its camera and light.
    ZOLT3D_II_Engine* engine() { return m_view.engine(); }
    ZOLT3D_II_Viewer* viewer() const { return m_view.camera(); }
    ZOLT3D_II_Light* light() { return m_view.light(); }
    // 0: "Camera Light", the light follows the camera; otherwise "Center Light".
    int lightPos() const { return m_lightPos; }
    // Pixels per projected unit.
    float scale() const { return m_scale; }

    // Interaction state.
    bool mousePressed() const { return m_mousePressed; }
    bool areaMode() const { return m_areaMode; }
    bool areaShown() const { return m_areaShown; }
    bool uprightMode() const { return m_uprightMode; }
    bool newCenterMode() const { return m_newCenterMode; }
    bool highlighted() const { return m_highlighted; }
    bool infoShown() const { return m_infoShown; }
    // The colour the highlighted symbol had before it turned white.
    int savedColor() const { return m_savedColor; }
    int lastX() const { return m_lastX; }
    int lastY() const { return m_lastY; }
    int areaX() const { return m_areaX; }
    int areaY() const { return m_areaY; }
    // The value box and its lines; null in a plot without one.
    QGroupBox* infoBox() const { return m_infoBox; }
    QGridLayout* infoLayout() const { return m_infoLayout; }
    QLineEdit* rowEdit() const { return m_rowEdit; }
    QLineEdit* xEdit() const { return m_xEdit; }
    QLineEdit* yEdit() const { return m_yEdit; }
    QLineEdit* zEdit() const { return m_zEdit; }
    QLineEdit* cEdit() const { return m_cEdit; }
    QLineEdit* sEdit() const { return m_sEdit; }
    QTimer* mouseOverTimer() const { return m_mouseOverTimer; }

signals:
    void viewerChanged(void*);
    void dataArea(std::vector<int>*);
    // A paint found no memory for the picture of the frame (once until the next calc()).
    void outOfMemory();
    // A gesture has moved the camera, and is over: the view is where the user left it.
    void viewMoved(DrawWidget::Gesture gesture);

public slots:
    void calc();
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void collectTupel();
    // Draws the current frame into a picture of the given size and saves it.
    // Returns false when the picture could not be created or written.
    bool exportAsPicture(QString fileNamepath, int width, int height, int quality, bool white_bg);
    // The same view as vector shapes into an SVG file or a one-page PDF of width x height pixels
    // (points in the PDF). Returns false when the file could not be written.
    bool exportAsSvg(const QString& fileName, int width, int height, bool white_bg);
    bool exportAsPdf(const QString& fileName, int width, int height, bool white_bg);
    void resizeEvent(QResizeEvent* event) override;
    void updateViewer(void*);
    void chooseNewCenter();
    void resetCenter();
    void setUprightMode(int state);
    void setLightPos(int pos);
    void show_mouse_over();

private:
    // Restores the highlighted symbol's colour and forgets it.
    void dropHighlight();
    // One drag step to (x, y) with a button held.
    void dragTo(int x, int y);
    // Highlights the data symbol under (x, y), or drops the highlight when there is none.
    void hoverAt(int x, int y);
    void hideInfoBox();
    // Puts the value box in the lower right corner of the plot, or else in the lower left one.
    void placeInfoBox(bool lowerRight);
    void fillInfoBox(const DisplayTupel& tupel);

    PlotScene m_scene;
    SceneView m_view;
    MouseMode m_rightButtonMode = MouseMode::Zoom;
    MouseMode m_leftButtonMode = MouseMode::Rotate;
    int m_lightPos = 0;
    int m_lastX = 0, m_lastY = 0;
    bool m_mousePressed = false;
    bool m_areaMode = false;
    bool m_areaShown = false;
    int m_areaX = 0, m_areaY = 0;
    bool m_uprightMode = true;
    bool m_newCenterMode = false;
    bool m_dragMovedCamera = false; // the drag under way has turned, zoomed or rolled
    bool m_wheelZooms = false;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    float m_scale = 0.0f;
    bool m_highlighted = false;
    bool m_infoShown = false;
    int m_savedColor = 0;
    int m_highlightSymbol = -1; // index into the cloud, or -1
    QGroupBox* m_infoBox = nullptr;
    QGridLayout* m_infoLayout = nullptr;
    QLineEdit* m_rowEdit = nullptr;
    QLineEdit* m_xEdit = nullptr;
    QLineEdit* m_yEdit = nullptr;
    QLineEdit* m_zEdit = nullptr;
    QLineEdit* m_cEdit = nullptr;
    QLineEdit* m_sEdit = nullptr;
    QTimer* m_mouseOverTimer = nullptr;
    std::function<DisplayTupel(int)> m_rowDescriber;
    PictureExporter::ViewText m_pictureView;
    // The plot's picture and the depths of its pixels, drawn anew by every paint and kept for
    // the next one.
    QImage m_picture;
    ScreenScratch m_pictureScratch;
};
