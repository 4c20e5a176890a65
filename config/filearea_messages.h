/*
 * Holds the printf formats with which the filearea.ctl reader reports includes, areas and
 * divisions, along with the reason it gives when the file is unusable. The conversions are a
 * contract with the calls: %lu takes the unsigned long line counter, %d an int and %04X an
 * unsigned value, so changing one here means changing the argument there.
 */
#pragma once
// Messages of the filearea.ctl reader, logged under READMAX.

inline constexpr char kFaCouldntOpen[] = "  couldn't open \"%s\"";
// The line is the one in the including file that holds the Include.
inline constexpr char kFaIncludeFailed[] = "include %s failed: file not open (line %d)";
inline constexpr char kFaIncludeStart[] = "include: %s, (line %d)";
inline constexpr char kFaIncludeOk[] = "include OK";
inline constexpr char kFaIncludeTooDeep[] =
    "include %s skipped: includes nested deeper than %d files (line %d)";
inline constexpr char kFaIncludeRecursive[] =
    "include %s refused: that file is already being read (line %d)";
inline constexpr char kFaNoHandler[] = "No handler for token \"%s\"";
inline constexpr char kFaUnrecognizedAt[] = "Unrecognized token %s at line %lu";
// For unknown words among the flags of an area; kFaUnrecognizedAt is for unknown keywords.
inline constexpr char kFaUnrecognizedIn[] = "Unrecognized token %s in line %lu";

inline constexpr char kFaNoAreaName[] = "No name for filearea, line %lu";
// This text and the next two carry no line number: the checks run after the whole area body has
// been read.
inline constexpr char kFaAreaHasNoName[] = "filearea has no name";
inline constexpr char kFaAreaHasNoDescription[] = "filearea has no description";
inline constexpr char kFaAreaHasNoDownload[] = "filearea has no download path";
inline constexpr char kFaEndNotExpected[] = "No 'End Filearea' expected, line %lu";
inline constexpr char kFaAreaName[] = "Filearea %s";
inline constexpr char kFaAreaDesc[] = "  Desc      %s";
inline constexpr char kFaAreaDownload[] = "  Download  %s";
inline constexpr char kFaAreaFileList[] = "  FileList  %s";
inline constexpr char kFaAreaAcs[] = "  ACS       %s";
inline constexpr char kFaAreaType[] = "  Type      %04X";
inline constexpr char kFaAreaEnd[] = "End FileArea";

// The items are checked from left to right and the check stops at the first gap, so a division
// line gives at most one of these four.
inline constexpr char kFaNoDivisionName[] = "No name for filedivision, line %lu";
inline constexpr char kFaNoDivisionAccess[] = "No privilege definined for filedivision, line %lu";
inline constexpr char kFaNoDivisionDisplay[] = "No display file for filedivision, line %lu";
inline constexpr char kFaNoDivisionDescription[] = "No description for filedivision, line %lu";
inline constexpr char kFaDivisionBegin[] = "FileDivisionBegin %s %s . %s";
inline constexpr char kFaDivisionEnd[] = "FileDivisionEnd";
inline constexpr char kFaDivisionTooDeep[] =
    "FileDivisionBegin %s skipped: divisions nested deeper than %d, its areas stay in the "
    "level around it (line %lu)";
inline constexpr char kFaStrayDivisionEnd[] =
    "FileDivisionEnd without FileDivisionBegin at line %lu of %s: the rest of that file is not "
    "read";
// Why filearea.ctl cannot be used, for the line on standard error.
inline constexpr char kFaUnusable[] = "an area has no download path";
