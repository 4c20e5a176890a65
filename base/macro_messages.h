#pragma once
// Messages of the macro-string parser and expander, printed on standard output.

inline constexpr char kWrongMacro[] = ":error, wrong $(%s) macro in line %d,col %d\n";
// No newline follows this one.
inline constexpr char kMacroNoHandler[] = "ERROR code %d : $(%s) has no handler";
