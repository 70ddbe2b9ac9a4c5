#include "runtime/picture.h"
