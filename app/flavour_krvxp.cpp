/*
 * Gives this program the full build with its status screen.
 */
#include "app/flavour.h"

constexpr Flavour kProgramFlavour = {"Korvex/2", "KRVXP", true};
