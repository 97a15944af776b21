// Placeholder until scene building lands.
#include "app/QtKelm.h"

void QtKelm::buildDefaultAxes() {}
void QtKelm::buildAxes() {}
void QtKelm::buildScene() {}
void QtKelm::filterRows() {}
