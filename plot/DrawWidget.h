#pragma once

// A plot: holds a 3D scene of objects, has its own engine project, shade and sort them,
// paints the result and turns mouse and keys into camera moves, a hover display and an
// area selection.

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Engine.h"
#include "engine3d/ZOLT3D_II_Light.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "engine3d/ZOLT3D_II_Viewer.h"
#include "ui_DrawWidget.h"

class DisplayTupel;
class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QTimer;

class DrawWidget : public QWidget, public Ui::drawWidget
{
    Q_OBJECT

public:
    // Elements a single frame can hold; what lies beyond is not drawn.
    static constexpr int kElementCapacity = 1000000;
    // Delay before the value box of a hovered symbol appears.
    static constexpr int kHoverDelayMs = 750;
    // Lists at least this long are painted in bands when there are several cores.
    static constexpr int kBandedPaintMinimum = 20000;
    // Object lists at least this long are deleted, and scenes of this many symbols built, in
    // parts on all cores (the same threshold for both, so that the parts that free memory are
    // the ones that take it again).
    static constexpr int kParallelObjectsMinimum = 20000;

    explicit DrawWidget(bool withInfo);
    ~DrawWidget() override;

    void addObject(ZOLT3D_II_Object* obj);
    void clearObjects();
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
    // Allocated once with kElementCapacity entries; filled in place by every calc().
    std::unique_ptr<ZOLT3D_II_Element*[]> elements;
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
    ZOLT3D_II_Object* highlightObject = nullptr;
    QGroupBox* infoBox = nullptr;
    QGridLayout* infoLayout = nullptr;
    QLineEdit* rowEdit = nullptr;
    QLineEdit* xEdit = nullptr;
    QLineEdit* yEdit = nullptr;
    QLineEdit* zEdit = nullptr;
    QLineEdit* cEdit = nullptr;
    QLineEdit* sEdit = nullptr;
    QTimer* mouseOverTimer = nullptr;
    // Threads that paint a long element list, on the screen and into an exported picture,
    // each a band (1: one painter alone). The number of cores by default.
    int paintThreads = 1;

signals:
    void viewerChanged(void*);
    void dataArea(std::vector<int>*);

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
    void resizeEvent(QResizeEvent* event) override;
    void updateViewer(void*);
    void chooseNewCenter();
    void resetCenter();
    void setUprightMode(int state);
    void setLightPos(int pos);
    void show_mouse_over();

private:
    // The banded paint of long lists goes through this picture of the plot, kept between frames.
    QImage frame;

    // One drag step to (x, y) with a button held.
    void dragTo(int x, int y);
    // Highlights the data symbol under (x, y), or drops the highlight when there is none.
    void hoverAt(int x, int y);
    // Puts the value box in the lower right corner of the plot, or else in the lower left one.
    void placeInfoBox(bool lowerRight);
    void fillInfoBox(const DisplayTupel& tupel);
};
