#pragma once

// Why a safe rewrite failed, when the system gives no reason of its own.
inline constexpr char kReplaceCannotCreate[] = "temporary file cannot be created";
inline constexpr char kReplaceWriteError[] = "write error";
inline constexpr char kReplaceCannotRename[] = "temporary file cannot be renamed into place";
