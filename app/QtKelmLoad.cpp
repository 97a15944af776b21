// Placeholder until the readers land.
#include "app/QtKelm.h"

void QtKelm::loadData() {}
void QtKelm::loadFile(const QString&) {}
void QtKelm::loadPDB(QFile*) {}
void QtKelm::prepareData() {}
