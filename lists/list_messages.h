#pragma once
// Messages and fixed texts of the file list writer (WRITELST).

// The closing box of a file list; the text is padded with blanks to 74.
inline constexpr char kListBoxText[] = "  List created by Korvexium v1.09a filelist maker";

// WriteFileList, module WRITELST: why a list was not put in place. The old
// list, if any, is left as it was.
inline constexpr char kListCannotCreate[] = "  cannot create %s";
inline constexpr char kListWriteError[] = "  write error on %s: %s";
// The reason of kListWriteError when the system gives none.
inline constexpr char kListWriteFailed[] = "write failed";
inline constexpr char kListCannotReplace[] = "  cannot rename %s to %s";
