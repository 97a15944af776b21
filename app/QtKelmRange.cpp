// Placeholder until the range filter lands.
#include "app/QtKelm.h"

// The range slots take their arguments and change nothing; only the two silent setters write
// state, the member silent.
void QtKelm::rangeChoosed(int) {}
void QtKelm::minEditAltered() {}
void QtKelm::maxEditAltered() {}
void QtKelm::updateSliders() {}
void QtKelm::minSliderRangeAltered(int) {}
void QtKelm::maxSliderRangeAltered(int) {}
void QtKelm::updateSpinBoxes() {}
void QtKelm::updateRange() {}
void QtKelm::checkRangeModified() {}
// Calls don't nest: one setSilentDisabled() clears the flag however often this ran.
void QtKelm::setSilentEnabled() { silent = true; }
void QtKelm::setSilentDisabled() { silent = false; }
