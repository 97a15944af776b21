// Placeholder until column assignment lands.
#include "app/QtKelm.h"

void QtKelm::updateAssignment(int) {}
void QtKelm::updateScale() {}
void QtKelm::fillTupels() {}
void QtKelm::scaleChanged(int) {}
void QtKelm::forceChanged(int) {}
void QtKelm::systemToggled(int) {}
