#pragma once
// Log lines of the RAR header reader (module READRAR).

// FindDescriptionInRar and RarHasDescription indent their damage lines
// differently.
inline constexpr char kRarFindMainHeaderCorrupt[] = "    main header corrupt";
inline constexpr char kRarHasMainHeaderCorrupt[] = "  main header corrupt";
inline constexpr char kRarFindFileHeaderCorrupt[] = "    file header corrupt";
inline constexpr char kRarHasFileHeaderCorrupt[] = "  file header corrupt";
// A block other than a file header whose sizes do not fit the archive.
inline constexpr char kRarFindBlockCorrupt[] = "    block header corrupt";
inline constexpr char kRarHasBlockCorrupt[] = "  block header corrupt";

inline constexpr char kRarCommentBlock[] = "  comment block";
inline constexpr char kRarAuthEnvelope[] = "  Auth. Envelope";
inline constexpr char kRarSubblock[] = "  subblock";
inline constexpr char kRarRecoveryRecord[] = "  recovery record";
inline constexpr char kRarUnknownBlock[] = "  unknown block (type 0x%02X)";
inline constexpr char kRar5EncryptedHeaders[] = "  encrypted headers";

inline constexpr char kRarMemberName[] = "  %s";

// Used by the extraction that follows a find.
inline constexpr char kRarExtract[] = "EXTR: %13s => %s";
inline constexpr char kRarErrorExecutingUnpacker[] = "  error executing unpacker";
inline constexpr char kRarDizFailed[] = "  diz failed";
