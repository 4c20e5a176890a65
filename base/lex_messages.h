#pragma once
// Messages of the control-file lexer, printed on standard output.

inline constexpr char kNoDefinition[] = "[ERROR] No definition for %s in line %d\n";
// No newline follows this one.
inline constexpr char kNoClosingBrace[] = "[ERROR] No closing brace in %s definition";
