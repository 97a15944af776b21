#include <QApplication>

#include "app/HugePageHeap.h"
#include "app/QtKelm.h"

int main(int argc, char** argv)
{
    useHugePageHeap(argv);
    QApplication app(argc, argv);
    // The window lives until the process ends; closing it ends the event loop.
    QtKelm* window = new QtKelm;
    window->show();
    return app.exec();
}
