#pragma once
// Log lines of the archive description operations (module READFILE).

inline constexpr char kExternalLooking[] = "    EXTERNAL [%s], looking for description";
inline constexpr char kExternalDizFailed[] = "  diz failed";

inline constexpr char kRarNotImporting[] = "    RAR, not importing standart description";
inline constexpr char kRarLookingForExisting[] = "    RAR, looking for existing file_id.diz";
inline constexpr char kZipNotImporting[] = "    ZIP, not importing standart description";
inline constexpr char kZipLookingForExisting[] = "    ZIP, looking for existing file_id.diz";
inline constexpr char kNoHandlerForFormat[] = "    NO HANDLER FOR THIS FORMAT";

// An add works on a copy of the archive that replaces it once complete.
inline constexpr char kAddCopyFailed[] = "    cannot copy %s to %s: %s";
inline constexpr char kAddReplaceFailed[] = "    cannot put %s in place of %s: %s";
