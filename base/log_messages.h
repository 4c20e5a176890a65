#pragma once

inline constexpr char kLogNotOpened[] = "FATAL: log file not opened!\n";
inline constexpr char kLogStartTitle[] = "[ KRVX started ]";
inline constexpr char kLogFinishTitle[] = "[ KRVX finished ]";
inline constexpr char kLogLinePrefix[] = "%c %02d %3s %02d:%02d:%02d KVX%c ";
inline constexpr char kLogBadLevel[] = "[BUG] lprintf(%d,%s,...);";
// Before the log window's lines on the normal screen, when some were not kept.
inline constexpr char kLogWindowEarlier[] = "(%lu earlier lines are in the log)\n";
inline constexpr char kLogWindowEarlierOne[] = "(1 earlier line is in the log)\n";
