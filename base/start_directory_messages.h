#pragma once

// After the program's name and ": ".
inline constexpr char kDirectoryWordMissing[] = "-C and --directory= need a directory";
