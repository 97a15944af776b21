#include "ExtVec3Df.h"
