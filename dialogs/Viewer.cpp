// Placeholder until the visible-data window lands.
#include "dialogs/Viewer.h"

Viewer::Viewer() { setupUi(this); }
void Viewer::setSaveDir(const QString& dir) { saveDir = dir; }
void Viewer::setValues(const std::vector<std::vector<float>>&) {}
void Viewer::setLabels(const QStringList&, const QStringList&) {}
void Viewer::saveData() {}
