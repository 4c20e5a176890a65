#pragma once
// Messages of the krvx.ctl reader and its block readers, printed on standard
// output (the log is not open while the configuration loads).

inline constexpr char kWrongToken[] = "[ERROR] Wrong token \"%s\" in line %d,col %d\n";
inline constexpr char kNoHandler[] = "[ERROR] No handler for token %d (%s), line %d\n";
inline constexpr char kDefinitionWrong[] = "[ERROR] %d (%s), line %d : definition wrong\n";
inline constexpr char kSwitchEventWrong[] =
    "[ERROR] %d (%s), line %d, EVENT %d : '+' or '-' only, please\n";
inline constexpr char kSwitchWrong[] = "[ERROR] %d (%s), line %d : '+' or '-' only, please\n";

inline constexpr char kShortDescTooSmall[] =
    "[ERROR] line %d: BBS.SHORTDESC must be equal to 13 or more!\n";
inline constexpr char kShortDescReadTooSmall[] =
    "[ERROR] line %d: BBS.SHORTDESC.READ must be equal to 13 or more!\n";
inline constexpr char kShortDescWriteTooSmall[] =
    "[ERROR] line %d: BBS.SHORTDESC.WRITE must be equal to 13 or more!\n";

inline constexpr char kListFormatWrong[] =
    "[ERROR] line %d: FORMAT \"%s\" unknown, TEXT or JSON expected\n";
inline constexpr char kEndListExpected[] = "[ERROR] END LIST expected in line %d\n";
// The " d" after the number is part of these texts.
inline constexpr char kEndWrapExpected[] = "[ERROR] END WRAP expected in line %d d\n";
inline constexpr char kEndAutoUueExpected[] = "[ERROR] END AUTOUUE expected in line %d d\n";
inline constexpr char kEndArcExpected[] = "[ERROR] END ARC expected in line %d d\n";

inline constexpr char kIdentNoComma[] =
    "[ERROR] line %d: ARC.EXTERNAL IDENT definition: IDENT offset,id_bytes (ALL CAPS!)\n";
inline constexpr char kIdentNoHex[] =
    "[ERROR] line %d: ARC.EXTERNAL IDENT definition: IDENT offset,id_bytes (no hex at %d)\n";

// Why krvx.ctl cannot be used, for the line on standard error.
inline constexpr char kConfigErrorInLine[] = "error in line %d";
inline constexpr char kConfigReadError[] = "read error";
