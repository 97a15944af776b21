#include "Simple2Df.h"
