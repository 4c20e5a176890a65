#include "config/text_util.h"
