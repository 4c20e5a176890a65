/*
 * Holds the printf-style text for a refused name, passed as one C string.
 */
#pragma once

inline constexpr char kRecordNameTooLong[] = "  name longer than 59 characters refused: %s";
