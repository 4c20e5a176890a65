#pragma once
// The entry point: command line, banner and usage, the run modes.

#include <string>
#include <vector>

#include "core/flavour.h"
#include "core/platform.h"

int RunKorvex(const std::vector<std::string>& args, const Flavour& flavour, Platform& platform);
