#include "core/console.h"
