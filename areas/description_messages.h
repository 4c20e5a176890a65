#pragma once
// Log lines of the description sourcing (module READFILE).

inline constexpr char kDescribeOffline[] = "  *%s";
inline constexpr char kDescribeRecord[] = "   %s";
inline constexpr char kDescribeManipulating[] = "    manipulating filedesc";
inline constexpr char kDescribeUnknownFormat[] = "    unknown file format, marking";
inline constexpr char kDescribeRefused[] = "    %s not read, passed over: %s";
