#include "config/lex.h"
