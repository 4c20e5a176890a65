/*
 * Returns 0, the value of kExitOk, without using its arguments.
 */
#include "core/run_modes.h"

int RunKorvex(const std::vector<std::string>&, const Flavour&, Platform&) { return 0; }
