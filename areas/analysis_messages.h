/*
 * Holds the texts for area analysis and its drivers, as plain strings and printf-style formats.
 * The conversions in a format fix the count, order and types of the arguments its caller passes,
 * so both must change together.
 */
#pragma once

#include <cinttypes>

inline constexpr char kAnaAreaTitle[] = "%s: %s";
inline constexpr char kAnaReadingDirectory[] = "reading directory entries";
inline constexpr char kAnaLongName[] = "LFN '%s' ignored";
// Takes just the name, like kAnaLongName, so either can be the format UnlistableName returns.
inline constexpr char kAnaUnlistableName[] =
    "'%s' ignored: a blank or control character in the name";
inline constexpr char kAnaCheckingList[] = "checking files.bbs";
inline constexpr char kAnaUsingDatabase[] = "using database information";
inline constexpr char kAnaSorting[] = "  sorting file records";
inline constexpr char kAnaWritingList[] = "writing files.bbs";
inline constexpr char kAnaWritingTo[] = " -> %s";
inline constexpr char kAnaListUnreadable[] = "  ?!: %s";
// Two strings, in this order: what was not read, then the detail after the colon.
inline constexpr char kAnaListRefused[] = "  ?!: %s not read, area left as it is: %s";
inline constexpr char kAnaAnalysing[] = "analysing filearea---------------------------";
inline constexpr char kAnaEntry[] = "analysing %s filerecord tCurr:";
inline constexpr char kAnaEntryTime[] = "  fileinfo.wr_time : %d";
inline constexpr char kAnaEntryDate[] = "  fileinfo.wr_date : %d";
// PRIu64 is the conversion for uint64_t on every platform; %d would not match a 64-bit argument.
inline constexpr char kAnaEntrySize[] = "  fileinfo.size    : %" PRIu64;
inline constexpr char kAnaIgnored[] = "  !%s";
inline constexpr char kAnaUnlisted[] = "  -%s";
inline constexpr char kAnaOffline[] = "  *%s";
inline constexpr char kAnaReport[] = "%s : %s";
inline constexpr char kAnaReportUnlisted[] = "  files unlisted: %d";
// Between the two counts, whose texts bring their own leading blanks, this gives "  files
// unlisted: 3,   offline : 2".
inline constexpr char kAnaReportBoth[] = ", ";
inline constexpr char kAnaReportOffline[] = "  offline : %d";

inline constexpr char kScanReadingAll[] = "reading all fileareas into memory";
inline constexpr char kScanPaneReading[] = "Reading all fileareas into memory:";
inline constexpr char kScanDirectory[] = "directory %s entries ---------------";
inline constexpr char kScanEntry[] = " +%s";
inline constexpr char kScanWritingBackup[] = "writing files.bbs backup database";
inline constexpr char kScanFailed[] = "  failed";
inline constexpr char kScanPaneAnalysing[] = "Analysing file records in areas:";
inline constexpr char kScanPaneUpdating[] = "Updating file records in areas:";
inline constexpr char kScanUpdateMatchDrawn[] = "      + %s";
// %8s right-aligns the first string: "AB" gets six blanks of padding, while one over eight
// characters is printed whole and shifts the second.
inline constexpr char kScanUpdateMatch[] = "  %8s %s";
// Ours: an area without a download directory is not analysed.
inline constexpr char kScanNoDownloadPath[] = "  %s has no download path, skipped";
