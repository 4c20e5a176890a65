/*
 * Holds the converter's fixed names and its printf-style texts. Callers must pass arguments in the
 * order and of the types that the placeholders give, so changing a placeholder means changing each
 * call that uses the text.
 */
#pragma once
// Texts of the converter, printed on standard output or written to its output.

inline constexpr char kSorbelVersion[] = "0.01a";
// A title such as this one or the next fills the third %s of kSorbelBanner, between the two \xF9
// bytes.
inline constexpr char kSorbelTitle2[] = "ALLFIX to [*] configuration converter";
inline constexpr char kSorbelTitle386[] = "Maximus FileList Maker";
// Program name and version, title, build date and time.
inline constexpr char kSorbelBanner[] = "%s %s \xF9 %s \xF9 %s %s \n";
inline constexpr char kSorbelNotice[] =
    "Copyright (c) 1997-2026 the Korvex developers. Free to use, copy and change.\n";

// Several messages below spell this name out instead of taking it as an argument, so a new name
// has to be entered there too.
inline constexpr char kSorbelCtlName[] = "SORBEL.CTL";
inline constexpr char kReadingCtl[] = ":reading SORBEL.CTL\n";
inline constexpr char kWritingOutput[] = ":writing %s\n";
inline constexpr char kTerminated[] = ":terminated correctly\n";
// Program name and version.
inline constexpr char kOutputHeader[] = "; ctl made by %s %s\n\n";

inline constexpr char kCtlStringIllegal[] = ":error, CTL.STRING definition illegal\n";
// The line comes before the column, both as int, as in the next two messages.
inline constexpr char kNoHandlerForToken[] =
    ":error, no handler for token \"%s\" in line %d,col %d\n";
inline constexpr char kWrongToken[] = ":error, wrong token \"%s\" in line %d, col %d\n";
// The text supplies the $( and ) itself, so the argument is the bare name: DATE prints as $(DATE).
inline constexpr char kWrongCodeMacro[] = ":error, wrong $(%s) codemacro in line %d,col %d\n";

inline constexpr char kCannotOpenCtl[] = ":error, can't open %s\n";
inline constexpr char kCtlReadError[] = ":error, read error in SORBEL.CTL, line %d\n";
inline constexpr char kTooManyBlocks[] = ":error, more than %d CTL.STRING blocks, line %d\n";
// The keyword, the limit and the line.
inline constexpr char kPathTooLong[] = ":error, %s longer than %d characters in line %d\n";
inline constexpr char kPatternTooLong[] = ":error, pattern longer than %d characters in line %d\n";
inline constexpr char kNoAfPath[] = ":error, no AF.PATH in SORBEL.CTL\n";
inline constexpr char kNoCtlPath[] = ":error, no CTL.PATH in SORBEL.CTL\n";
inline constexpr char kCannotOpenAllfix[] = ":error, can't open ALLFIX file %s\n";
inline constexpr char kAllfixReadError[] = ":error, read error in ALLFIX file %s\n";
inline constexpr char kCannotOpenOutput[] = ":error, can't open output file %s\n";
inline constexpr char kOutputWriteError[] = ":error, write error on %s\n";
