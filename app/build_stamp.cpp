/*
 * Gives the moment this source was last compiled, so relinking alone keeps the old stamp.
 */
#include "app/build_stamp.h"

const char* BuildDate() { return __DATE__; }
const char* BuildTime() { return __TIME__; }
