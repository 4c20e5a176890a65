#include "core/platform_posix.h"
