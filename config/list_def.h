#pragma once
// One LIST block: a file list to write and the rules that shape it.

#include <cstdint>
#include <string>
#include <vector>

// checkFlags bits, from the first letter of each AREACHECK word.
inline constexpr uint8_t kAreaCheckFiles = 0x01;      // F
inline constexpr uint8_t kAreaCheckAge = 0x03;        // A
inline constexpr uint8_t kAreaCheckOffline = 0x05;    // O
inline constexpr uint8_t kAreaCheckNoComment = 0x08;  // D

struct FileAgeRule {
  std::string mask = "*";
  int32_t days = 0;
};

struct AreaCheckRule {
  std::string mask = "*";
  uint8_t check_flags = 0;
};

struct AreaTemplateRule {
  std::string template_file;
  std::string mask = "*";
};

// How the list is written: through its templates, or as one JSON document.
enum class ListFormat : uint8_t { kText, kJson };

// INCLUDE or EXCLUDE, in file order.
struct AreaMask {
  std::string mask;
  bool is_include = false;
};

struct ListDef {
  std::string output_file;
  std::string user_name;
  std::string system_name;
  std::string offline;
  std::vector<FileAgeRule> file_ages;
  std::string week1, week2, week3, week4;
  std::string older;
  std::vector<AreaCheckRule> area_checks;
  std::vector<AreaMask> area_masks;
  std::string header_template;
  std::string statistic_template;
  std::string footer_template;
  bool no_closing_banner = false;  // NO_COPYRIGHT
  ListFormat format = ListFormat::kText;
  // The parsed templates are not kept here: LoadTemplates builds them in
  // LoadedTemplates, one ListTemplates per LIST in the same order.
  std::vector<AreaTemplateRule> area_templates;
};
