#pragma once

// Why a safe rewrite failed, when the system gives no reason of its own.
inline constexpr char kSafeFileCannotCreate[] = "temporary file cannot be created";
inline constexpr char kSafeFileWriteError[] = "write error";
inline constexpr char kSafeFileCannotRename[] = "temporary file cannot be renamed into place";
inline constexpr char kSafeFileInterrupted[] = "interrupted";
