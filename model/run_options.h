#pragma once

#include <cstdint>

// The run options that the switches (and LST.FILEBASE) set for one mode.
struct RunOptions {
  uint8_t flags = 0;   // optionFlags
  uint8_t flags2 = 0;  // optionFlags2
};

inline constexpr uint8_t kOptQuick = 0x02;
inline constexpr uint8_t kOptSort = 0x04;
inline constexpr uint8_t kOptNoBbs = 0x08;
inline constexpr uint8_t kOptDiz = 0x10;
inline constexpr uint8_t kOptNoCmt = 0x20;
inline constexpr uint8_t kOptSlow = 0x40;
inline constexpr uint8_t kOptFileBase = 0x80;

inline constexpr uint8_t kOpt2DelayedBbs = 0x01;
inline constexpr uint8_t kOpt2KillOffline = 0x04;
