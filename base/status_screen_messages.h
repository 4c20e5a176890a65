/*
 * Holds the label texts that the status screen's template places at fixed columns, and the warning
 * logged when its clock thread cannot be started.
 */
#pragma once
// Texts of the status screen.

inline constexpr char kScreenFileArea[] = "FileArea";
inline constexpr char kScreenFile[] = "File";
inline constexpr char kScreenCurrentProgress[] = "Current Progress";
inline constexpr char kScreenTracking[] = "Tracking";
inline constexpr char kScreenElapsedTime[] = "Elapsed time";
// Eight characters, the width that ElapsedTime() writes over it below 100 hours.
inline constexpr char kScreenZeroTime[] = "00:00:00";
inline constexpr char kScreenStatistics[] = "Statistics";
inline constexpr char kScreenFiles[] = "Files";
inline constexpr char kScreenSize[] = "Size";
inline constexpr char kScreenNew[] = "New";
inline constexpr char kScreenOffline[] = "Offline";
inline constexpr char kScreenMemory[] = "Memory";
inline constexpr char kScreenProduct[] = "Korvexium 1.09a";

// The %ld needs a long, so the caller casts the error code.
inline constexpr char kClockThreadError[] = "DosCreateThread error: return code = %ld";
