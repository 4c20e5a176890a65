/*
 * Holds the ZIP reader's log texts and its default member name as inline constants, so all files
 * that include them share one definition. The texts with percent fields are printf formats:
 * changing a field means changing the arguments at its lprintf call too.
 */
#pragma once
// Texts of the ZIP reader.

inline constexpr char kZipExtractingFormat[] = "%s: %s";
inline constexpr char kZipExtractingFrom[] = "Extracting from";
inline constexpr char kZipEncryptedFile[] = "Encrypted File: %s   * Bypassed *";
// The word is right-aligned in 11 columns and the format adds its ending, so copy prints as seven
// spaces and copying, and explod as exploding.
inline constexpr char kZipMethodLine[] = "%11sing: %s   ";
inline constexpr char kZipUnknownType[] = "Bypassing unknown compress type";
inline constexpr char kZipExtracted[] = "EXTR: %s => file_id.diz";
inline constexpr char kZipMemberCut[] =
    "  %s: the description is larger than %lu bytes, the rest is refused";
inline constexpr char kZipMemberDamaged[] =
    "  %s: the description is damaged or cut short, only what could be read is used";
inline constexpr char kZipMemberCrc[] = "  %s: the description fails its CRC check";
inline constexpr char kZipNoMemory[] = "no memory allocating chunk";
inline constexpr char kZipExiting[] = "exiting";

// The words of kZipMethodLine.
inline constexpr char kZipWordCopy[] = "copy";
inline constexpr char kZipWordUnshrink[] = "unshrink";
inline constexpr char kZipWordExpand[] = "expand";
inline constexpr char kZipWordExplod[] = "explod";
inline constexpr char kZipWordNone[] = "";
inline constexpr char kZipWordInflat[] = "inflat";
inline constexpr char kZipWordUnknown[] = "unknown";

// The member looked for when no ARC.FILE_ID_DIZ is configured.
inline constexpr char kZipDescriptionName[] = "FILE_ID.DIZ";
