#pragma once

// What a failed run could not do: "%s" is the host path, then the reason.
inline constexpr char kFailedRead[] = "cannot read %s: %s";
inline constexpr char kFailedWrite[] = "cannot write %s: %s";
inline constexpr char kFailedUse[] = "cannot use %s: %s";
inline constexpr char kFailedLock[] = "cannot lock %s: %s";
inline constexpr char kFailedEnter[] = "cannot enter %s: %s";
// When the system gave no reason.
inline constexpr char kFailureNoReason[] = "failed";
inline constexpr char kOutOfMemory[] = "%s: out of memory";
