#include <QApplication>

#include "app/QtKelm.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The window lives until the process ends; closing it ends the event loop.
    QtKelm* window = new QtKelm;
    window->show();
    return app.exec();
}
