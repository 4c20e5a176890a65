#pragma once

// WriteTemplatePart and FormatTokenValue, module READTPL.
inline constexpr char kTplBlock[] = "BLOCK: %d (%s)";
inline constexpr char kTplNotImplemented[] = "  handler for %d (%s) not implemented";
