#pragma once
// Log lines of archive identification and the archiver runs.

inline constexpr char kArchiverCannotOpen[] = "  couldn't open file %s for reading";

// First lines of the uses.
inline constexpr char kArchiverExtract[] = "EXTR: %13s => %s";
inline constexpr char kArchiverAdd[] = " ADD: %13s => %s";

inline constexpr char kArchiverExecuting[] = "  executing: %s";
inline constexpr char kArchiverCwd[] = "CWD %d %s";

// Judgements.
inline constexpr char kArchiverError[] = "    error: %d";
inline constexpr char kArchiverReturnOk[] = "    return ok";
inline constexpr char kArchiverReturn[] = "    return: %d";

// Capture files, in the start directory.
inline constexpr char kCaptureArchiver[] = "$TMP$";
inline constexpr char kCaptureExternalOut[] = "$TMP1$";
inline constexpr char kCaptureExternalErr[] = "$TMP2$";
