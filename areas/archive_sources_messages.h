#pragma once
// Log lines of the description sourcing of archives (module READFILE).

inline constexpr char kSourceRarLooking[] = "    RAR, looking for description";
inline constexpr char kSourceZipLooking[] = "    ZIP, looking for description";
inline constexpr char kSourceExtractingHeader[] = "    extracting HDR";
inline constexpr char kSourceNoDescription[] = "    no description found, marking";
