#include "service/VyrTouch.h"
