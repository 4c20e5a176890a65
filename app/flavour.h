#pragma once
// What differs between the builds of one program. Each program defines
// kProgramFlavour in its own small translation unit.

#include <string_view>

struct Flavour {
  std::string_view banner_name;  // "Korvex/2"
  std::string_view usage_name;   // "KRVXP"
  bool full_build;               // status screen and colours
};

extern const Flavour kProgramFlavour;
