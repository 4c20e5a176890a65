/*
 * Holds the log text for an exhausted heap; %lu needs an unsigned long.
 */
#pragma once

inline constexpr char kMemoryNothingLeft[] = "MEMORY: used %lu, and nothing left!";
