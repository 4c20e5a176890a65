#pragma once
// ALLFIX area records for tests: each text behind its length byte in its
// field, every other byte zero (or the filler given).

#include <cstdint>
#include <initializer_list>
#include <string>

struct AllfixAreaFields {
  std::string tag;
  std::string description;
  std::string download;
};

inline constexpr size_t kAllfixTestRecordSize = 2535;

// One record of 2535 bytes.
std::string AllfixRecordBytes(const AllfixAreaFields& area, char filler = '\0');
// Records one after the other.
std::string AllfixFileBytes(std::initializer_list<AllfixAreaFields> areas);
