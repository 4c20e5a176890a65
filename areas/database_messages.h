#pragma once
// Texts of the backup database and the file database, logged under module
// KORVEX.

// Backup database, RESTORE.
inline constexpr char kBackupUnreadable[] = "unable to read backup database: '%s'";  // level 0
inline constexpr char kBackupWriting[] = "WRITING: %s";                              // level 4
inline constexpr char kBackupErrorOpening[] = "  error opening file";                // level 1

// The backup database does not hold what its header and entries announce;
// nothing is restored from it (level 0, with one of the reasons below).
inline constexpr char kBackupDamaged[] = "backup database damaged, nothing restored: '%s' (%s)";
inline constexpr char kBackupShortHeader[] = "shorter than its 8-byte header";
inline constexpr char kBackupBadMagic[] = "it does not begin with \"KB!K\"";
inline constexpr char kBackupShortEntries[] = "it ends inside its area entries";
inline constexpr char kBackupUnterminatedPath[] = "an area entry's path is not terminated";
inline constexpr char kBackupSizeMismatch[] = "its image sizes do not add up to its length";

// A restored FILES.BBS that could not be written whole; the old file stays (level 1).
inline constexpr char kBackupErrorWriting[] = "  error writing file: %s";

// Writing the backup database (level 1). A path that does not fit its
// 250-byte entry refuses the whole database: a backup must hold every list.
inline constexpr char kBackupPathTooLong[] =
    "  files.bbs path of %zu characters does not fit the backup database (at most 249): %s";
inline constexpr char kBackupWriteFailed[] = "unable to write backup database: '%s' (%s)";
// Making room for the new backup database: an earlier one could not be
// removed or moved up a generation. Nothing more is moved and the new one is
// not written, so every earlier one stays whole (level 1).
inline constexpr char kBackupRemoveOldestFailed[] =
    "unable to remove oldest backup database: '%s' (%s)";
inline constexpr char kBackupKeepFailed[] = "unable to keep backup database '%s' as '%s' (%s)";
// The same, for the line on standard error.
inline constexpr char kBackupPathTooLongCause[] = "a FILES.BBS path is longer than 249 characters";

// File database.
inline constexpr char kFileDatabaseDamaged[] =
    "file database ignored, every area is analysed: '%s' (%s)";  // level 2
inline constexpr char kFileDatabaseUnreadable[] = "it cannot be read";
inline constexpr char kFileDatabaseTruncated[] = "it ends before the data it announces";
inline constexpr char kFileDatabaseBadName[] = "a record name is not terminated";
inline constexpr char kFileDatabaseTrailing[] = "bytes follow its last area";
inline constexpr char kFileDatabaseWriteFailed[] =
    "unable to write file database: '%s' (%s)";  // level 1
