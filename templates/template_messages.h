#pragma once
// Messages of the template reader (READTPL) and the template loader (KORVEX).

// ReadTemplate, module READTPL.
inline constexpr char kTplReading[] = "  %s";
inline constexpr char kTplWrongToken[] = "    wrong token \"%s\" in line %d";
inline constexpr char kTplNoHandler[] = "    no handler for %d (%s)";
inline constexpr char kTplWrongDefinition[] = "    ERROR! Wrong token definition (line %d, %s)";
inline constexpr char kTplIllegalJustify[] = "    illegal 'Justify' in line %d";

// LoadTemplates, module KORVEX.
inline constexpr char kTplListName[] = "  %s";
inline constexpr char kTplFailedPath[] = "    %s";
inline constexpr char kTplDizFailedPath[] = "  %s";
inline constexpr char kTplFileAccessError[] = "      file access error";
// Why a template cannot be read, for the line on standard error.
inline constexpr char kTplReadError[] = "read error";
