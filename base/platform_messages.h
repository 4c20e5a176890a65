#pragma once

// Why a file was not read (the reason of LastErrorText); "%s" is the
// link's target.
inline constexpr char kReadLinkOutside[] = "symbolic link to %s outside the board";
inline constexpr char kReadFifo[] = "a FIFO, not a regular file";
inline constexpr char kReadDevice[] = "a device, not a regular file";
inline constexpr char kReadSocket[] = "a socket, not a regular file";
inline constexpr char kReadNotRegular[] = "not a regular file";

// LastErrorText of the dry run's own files, as the system words it.
inline constexpr char kNoSuchFile[] = "No such file or directory";
inline constexpr char kFileExists[] = "File exists";
