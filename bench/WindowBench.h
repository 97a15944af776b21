#pragma once

// What the benchmarks of the window do as a user does: choose a column, press and move the mouse.

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>

#include "plot/DrawWidget.h"

namespace bench {

// Chooses entry index as a user does: the chooser's activated signal follows.
inline void choose(QComboBox* chooser, int index)
{
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

inline void sendMouse(
    DrawWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

} // namespace bench
