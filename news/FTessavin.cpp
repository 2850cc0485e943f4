#include "FTessavin.h"
