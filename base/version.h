#pragma once

// The program's version, shown in the banner and by the @version token.
inline constexpr char kVersion[] = "1.09a";
