// Placeholder until listing and saving land.
#include "app/QtKelm.h"

void QtKelm::viewData() {}
void QtKelm::viewDataArea(std::vector<int>*) {}
void QtKelm::saveData() {}
