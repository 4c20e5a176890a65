#pragma once
// What differs between the two builds of the converter. Each program defines
// kConverterFlavour in its own small translation unit.

#include <string_view>

struct ConverterFlavour {
  std::string_view name;        // "Sorbel/2"
  std::string_view title;       // the banner's text between the two bullets
  bool progress_lines;          // ":reading", ":writing" and ":terminated correctly"
  std::string_view build_date;  // "Mmm dd yyyy"
  std::string_view build_time;  // "hh:mm:ss"
  // The name its failure lines start with.
  std::string_view program = "sorbel";
};

extern const ConverterFlavour kConverterFlavour;
