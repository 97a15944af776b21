#pragma once

// A plot: holds a 3D scene of library objects (axes, ticks, labels, the cube) and a compact cloud
// of data symbols, has its own engine project, shade and order them, paints the result and
// turns mouse and keys into camera moves, a hover display and an area selection.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "engine3d/SceneFrame.h"
#include "engine3d/SymbolCloud.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Engine.h"
#include "engine3d/ZOLT3D_II_Light.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "engine3d/ZOLT3D_II_Viewer.h"
#include "table/DisplayTupel.h"
#include "plot/ScreenPainter.h"
#include "plot/LegendPainter.h"
#include "scene/PlotLegend.h"
#include "ui_DrawWidget.h"

class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QPainter;
class QPaintEvent;
class QResizeEvent;
class QTimer;

class DrawWidget : public QWidget, public Ui::drawWidget
{
    Q_OBJECT

public:
    // Delay before the value box of a hovered symbol appears.
    static constexpr int kHoverDelayMs = 750;

    explicit DrawWidget(bool withInfo);
    ~DrawWidget() override;

    // The scene: library objects (owned from here on) and the data symbols. clearObjects()
    // empties both; fill symbols() after it, then calc() and update().
    void addObject(ZOLT3D_II_Object* obj);
    void clearObjects();
    SymbolCloud& symbols() { return cloud; }
    const SymbolCloud& symbols() const { return cloud; }
    // The frame of the last calc(): what is drawn, farthest first.
    const SceneFrame& frame() const { return sceneFrame; }
    // The value box asks it for the record of a hovered symbol's row.
    void setRowDescriber(std::function<DisplayTupel(int row)> describer);
    // The legends drawn over the frame (none by default); a change repaints.
    void setLegend(const PlotLegend& legend);
    const PlotLegend& legend() const { return plotLegend; }
    // Where and how large the legends are in a picture of the given size and scale.
    LegendGeometry legendGeometry(QSize picture, float pictureScale, bool whiteBackground) const;
    // The symbol under the pointer, or -1.
    int highlightedSymbol() const { return highlightSymbol; }
    // Whether the last calc(), or a paint since, found no memory for the frame, which then
    // shows nothing of the scene until the next calc().
    bool frameFailed() const { return frameLacksMemory; }

    void setLeftButtonMode(int mode);
    void setRightButtonMode(int mode);

    int rightButtonMode = 0;
    int leftButtonMode = 1;
    ZOLT3D_II_Engine* engine = nullptr;
    ZOLT3D_II_Viewer* viewer = nullptr;
    ZOLT3D_II_Light* light = nullptr;
    int lightPos = 0;
    std::vector<ZOLT3D_II_Object*> objects;
    int objectCount = 0;
    // The visible elements of the library objects, as the last calc() found them; room for all
    // elements of the objects, so nothing is ever left out.
    std::vector<ZOLT3D_II_Element*> elements;
    int elementCount = 0;
    int lastX = 0, lastY = 0;
    bool mousePressed = false;
    bool areaMode = false;
    bool areaShown = false;
    int areaX = 0, areaY = 0;
    bool uprightMode = true;
    bool newCenterMode = false;
    int pressedButton = 0;
    float scale = 0.0f;
    bool highlighted = false;
    bool infoShown = false;
    int savedColor = 0;
    QGroupBox* infoBox = nullptr;
    QGridLayout* infoLayout = nullptr;
    QLineEdit* rowEdit = nullptr;
    QLineEdit* xEdit = nullptr;
    QLineEdit* yEdit = nullptr;
    QLineEdit* zEdit = nullptr;
    QLineEdit* cEdit = nullptr;
    QLineEdit* sEdit = nullptr;
    QTimer* mouseOverTimer = nullptr;

signals:
    void viewerChanged(void*);
    void dataArea(std::vector<int>*);
    // A paint found no memory for the picture of the frame (once until the next calc()).
    void outOfMemory();

public slots:
    void calc();
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void collectTupel();
    // Draws the current element list into a picture of the given size and saves it.
    // Returns false when the picture could not be created or written.
    bool exportAsPicture(QString fileNamepath, int width, int height, int quality, bool white_bg);
    // The same view as vector shapes (one filled polygon per drawn face, lines, texts as text)
    // into an SVG file or a one-page PDF of width x height pixels (points in the PDF). Faces
    // that nearer faces hide completely are left out. Returns false when the file could not be
    // written.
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
    SymbolCloud cloud;
    SceneFrame sceneFrame;
    int highlightSymbol = -1; // index into the cloud, or -1
    PlotLegend plotLegend;
    bool frameLacksMemory = false;
    std::function<DisplayTupel(int)> rowDescriber;
    // The plot's picture and the depths of its pixels, drawn anew by every paint and kept for
    // the next one.
    QImage picture;
    ScreenScratch pictureScratch;

    // Draws the picture of an export (background, frame, legends) with a painter on a vector
    // device of width x height units.
    FramePaintOptions pictureOptions(int width, int height, bool white_bg) const;
    void paintVectorPicture(QPainter& painter, int width, int height, bool white_bg) const;
    // The symbol whose face (or point) is nearest under the pointer at (mx, my) in whole
    // projected units, or -1.
    int symbolAt(int mx, int my) const;
    // Restores the highlighted symbol's colour and forgets it.
    void dropHighlight();
    // One drag step to (x, y) with a button held.
    void dragTo(int x, int y);
    // Highlights the data symbol under (x, y), or drops the highlight when there is none.
    void hoverAt(int x, int y);
    // Puts the value box in the lower right corner of the plot, or else in the lower left one.
    void placeInfoBox(bool lowerRight);
    void fillInfoBox(const DisplayTupel& tupel);
};
