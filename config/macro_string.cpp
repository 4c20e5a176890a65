#include "config/macro_string.h"
