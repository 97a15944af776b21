// Placeholder until the export dialog lands.
#include "dialogs/ExportWidget.h"

ExportWidget::ExportWidget(DrawWidget* t, const QString& dir) : path(dir + "/_diagram.png"), target(t) { setupUi(this); }
void ExportWidget::updatePathDisplay() {}
void ExportWidget::okPressed() {}
void ExportWidget::cancelPressed() { close(); }
void ExportWidget::browsePressed() {}
void ExportWidget::updateExtension(int) {}
void ExportWidget::quadraticToggled(int) {}
void ExportWidget::widthChanged(int) {}
void ExportWidget::pathEdited() {}
