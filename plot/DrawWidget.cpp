#include "plot/DrawWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "plot/ElementPainter.h"

DrawWidget::DrawWidget(bool withInfo) : QWidget(nullptr), elements(new ZOLT3D_II_Element*[kElementCapacity])
{
    setupUi(this);

    engine = new ZOLT3D_II_Engine;
    viewer = engine->getViewer();
    viewer->setPosition(Vec3Df(4000, 3500, 5000));
    viewer->setZoom(2000);
    light = engine->getLight();

    if (withInfo) {
        rowEdit = new QLineEdit;
        xEdit = new QLineEdit;
        yEdit = new QLineEdit;
        zEdit = new QLineEdit;
        cEdit = new QLineEdit;
        sEdit = new QLineEdit;
        auto* box = new QVBoxLayout;
        for (QLineEdit* edit : { rowEdit, xEdit, yEdit, zEdit, cEdit, sEdit })
            box->addWidget(edit);
        infoBox = new QGroupBox;
        infoBox->setLayout(box);
        infoBox->hide();
        infoLayout = new QGridLayout;
    }

    mouseOverTimer = new QTimer(this);
    connect(mouseOverTimer, &QTimer::timeout, this, &DrawWidget::show_mouse_over);

    calc();
}

DrawWidget::~DrawWidget()
{
    clearObjects();
    // Until the first highlight installs it, the grid and the box belong to no widget.
    if (infoLayout && layout() != infoLayout) {
        delete infoLayout;
        delete infoBox;
    }
    delete engine;
}

void DrawWidget::addObject(ZOLT3D_II_Object* obj)
{
    objects.push_back(obj);
    objectCount = int(objects.size());
}

void DrawWidget::clearObjects()
{
    for (ZOLT3D_II_Object* obj : objects)
        delete obj;
    objects.clear();
    objectCount = 0;
    elementCount = 0;
    highlightObject = nullptr;
    highlighted = false;
}

void DrawWidget::setLeftButtonMode(int mode)
{
    leftButtonMode = mode;
}

void DrawWidget::setRightButtonMode(int mode)
{
    rightButtonMode = mode;
}

void DrawWidget::calc()
{
    if (lightPos == 0)
        light->setPosition(viewer->getPosition());
    engine->calculate(objects.data(), objectCount, elements.get(), elementCount, kElementCapacity);
    engine->sortByDepth(elements.get(), elementCount);
}

void DrawWidget::paintEvent(QPaintEvent*) {}
void DrawWidget::mouseMoveEvent(QMouseEvent*) {}
void DrawWidget::mousePressEvent(QMouseEvent*) {}
void DrawWidget::mouseReleaseEvent(QMouseEvent*) {}
void DrawWidget::mouseDoubleClickEvent(QMouseEvent*) {}
void DrawWidget::keyPressEvent(QKeyEvent*) {}
void DrawWidget::keyReleaseEvent(QKeyEvent*) {}
void DrawWidget::collectTupel() {}
bool DrawWidget::exportAsPicture(QString, int, int, int, bool) { return false; }

void DrawWidget::resizeEvent(QResizeEvent*)
{
    scale = float(std::min(width(), height())) / 1000.0f;
}

void DrawWidget::updateViewer(void* v)
{
    viewer->copyViewFrom(*static_cast<ZOLT3D_II_Viewer*>(v));
    calc();
    update();
}

void DrawWidget::chooseNewCenter() {}
void DrawWidget::resetCenter() {}
void DrawWidget::setUprightMode(int) {}
void DrawWidget::setLightPos(int pos) { lightPos = pos; }
void DrawWidget::show_mouse_over() {}
