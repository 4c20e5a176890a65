#pragma once

inline constexpr char kBbsAcceptedFile[] = "    %s";

inline constexpr char kBbsWriteOpenFailed[] = "  could not write-open file";
inline constexpr char kBbsWritingFile[] = "  %s";
// Checked beyond the open; each of these leaves the list on disk as it was.
inline constexpr char kBbsBadListPath[] = "  no FILES.BBS path for this area";
inline constexpr char kBbsWriteFailed[] = "  could not write %s (%s), the old list is kept";
inline constexpr char kBbsReplaceFailed[] = "  could not put %s in place, the old list is kept";
inline constexpr char kBbsBackupFailed[] = "  could not keep the previous list as %s";
// Why a list cannot be written, for the line on standard error.
inline constexpr char kBbsNoListPath[] = "the area has no FILES.BBS path";
