/*
 * Gives this program the plain build without a status screen.
 */
#include "app/flavour.h"

constexpr Flavour kProgramFlavour = {"Korvex/W32", "KRVXW", false};
