/*
 * Holds the texts that the entry point and the run modes print or log, as inline constants that
 * can be included in several translation units without clashing. Many are printf formats, so the
 * order and types of their conversions are a contract with the calls in the run modes: changing
 * one means changing the other. Plain texts are mostly passed through "%s" or written unformatted.
 * A newline at the end shows that the text is a whole line of its own; texts for the log have
 * none.
 */
#pragma once
// Texts of the entry point and the run modes.

#include "base/version.h"

// Takes the banner name, the version, the build date and the build time. The space after each \xF9
// matters: a hex escape runs on through every hex digit that follows it.
inline constexpr char kBannerFormat[] = "%s %s \xF9 Maximus FileList Maker \xF9 %s %s \n";
inline constexpr char kBannerNotice[] =
    "Copyright (c) 1997-2026 the Korvex developers. Free to use, copy and change.\n";

inline constexpr char kUsageHead[] = "Usage:\n\n";
// Takes the usage name as the flavour spells it, whereas the help and the warnings use the lowered
// program name.
inline constexpr char kUsageProgram[] = "%s <commands> [switches]\n\n";
// Shorter than the --help text, which also has RESTORE, -Bd, -Rofl, -S and -Std. A change to a
// command described in both places has to be made twice.
inline constexpr char kUsageBody[] =
    "Commands:\n"
    "\n"
    "   FILELIST  Scan fileareas and make FileList\n"
    "   UPDATE    [area [area [...]]] Update filearea(s)\n"
    "   CONFIG    Build .CFG from .CTL files\n"
    "\n"
    "Switches:\n"
    "\n"
    "   -NoBBS    Do not update FILES.BBS\n"
    "   -Sort     Sort records in FILES.BBS\n"
    "   -NoLST    Do not create filelist(s) at the end\n"
    "   -NoCMT    Do not add default descriptions to descriptionless files\n"
    "   -Quick    Do not attempt creating descriptions to listed files\n"
    "   -Diz      Add File_id.diz to archives that doesn't have one\n";

// The conventions of the host: --help, --version, words we do not know.
inline constexpr char kVersionLine[] = "%s %s\n";
// Takes the program name, then the word as it was typed.
inline constexpr char kUnknownSwitch[] = "%s: unknown switch %s ignored\n";
inline constexpr char kNoAreaNamed[] = "%s: no area named %s\n";
// The full build's status screen needs a terminal of 80 x 25.
inline constexpr char kScreenTooSmall[] =
    "%s: terminal is %dx%d, below 80x25: running as with -std\n";
// Takes columns before rows, like the text for a screen that was too small from the start. This
// one is for a screen that had already been drawn.
inline constexpr char kScreenShrank[] =
    "%s: terminal shrank to %dx%d, below 80x25: going on as with -std\n";
// CONFIG: an area whose download directory is not on this host.
inline constexpr char kDownloadMissing[] = "area %s: download path %s not found (looked for %s)";
// The same message as kDownloadMissing, which goes to the log, but with the program name in front
// and a newline for standard error. The remaining arguments are area, written path and host path
// in both, so keep the two in step.
inline constexpr char kDownloadMissingWarning[] =
    "%s: area %s: download path %s not found (looked for %s)\n";
inline constexpr char kHelpUsage[] = "Usage: %s MODE... [SWITCH...]\n";
// The console formats 1023 bytes at most: the long parts are written as they are.
inline constexpr char kHelpModes[] =
    "Keeps the FILES.BBS lists of a Maximus board in step with its download\n"
    "directories and writes its file lists. Run it where krvx.ctl is.\n"
    "\n"
    "Modes (matched ignoring case; several run in the order below):\n"
    "  CONFIG             load krvx.ctl, the areas and templates; dump them\n"
    "  FILELIST           scan every area, update FILES.BBS, write the file lists\n"
    "  UPDATE AREA...     update only the areas whose tag or download path\n"
    "                     matches an AREA mask (* and ?)\n"
    "  RESTORE [FILE]     put every FILES.BBS back from backup.bbs or FILE\n"
    "\n"
    "Switches (matched ignoring case):\n"
    "  -NoBBS     write FILES.BBS only in areas marked WriteBBS\n"
    "  -Bd        write every FILES.BBS in one pass after the scan (FILELIST)\n"
    "  -Sort      sort the files of every area\n"
    "  -Rofl      remove the entries of offline files (UPDATE)\n"
    "  -NoLST     write no file lists (FILELIST)\n"
    "  -NoCMT     give files without a description no default one\n"
    "  -Quick     do not look for descriptions of files already listed\n"
    "  -Diz       add a FILE_ID.DIZ to archives that have none\n";
// The full build's half of a pair; PrintHelp picks one of the two by Flavour::full_build.
inline constexpr char kHelpSlowFull[] =
    "  -S         pause now and then to leave the processor to others (FILELIST)\n"
    "  -Std       print plain lines instead of the status screen\n";
// The switches still parse in this build. The slow option has no effect because pauses are enabled
// only together with full_build, and the status screen is gated by the same flag.
inline constexpr char kHelpSlowPlain[] =
    "  -S         accepted; does nothing in this build\n"
    "  -Std       accepted; this build has no status screen\n";
inline constexpr char kHelpDirectoryDupes[] =
    "  -C DIR, --directory=DIR\n"
    "             run as if started in DIR (several: each from the one before)\n"
    "  --dupes    report the files that lie in more than one area (same name,\n"
    "             same size and CRC-32); runs no mode and writes nothing\n";
// The exit status table restates the kExit constants in words, so a change to those must be made
// here too. A start directory that cannot be entered also ends with the status for an unreadable
// krvx.ctl.
inline constexpr char kHelpRest[] =
    "  --dry-run  run as usual but change no file of the board; print each\n"
    "             FILES.BBS change as a unified diff and each list's size\n"
    "  -h, -?     (as the only word) or --help: print this help and exit\n"
    "  --version  print the name and version and exit\n"
    "Other words that start with '-' are warned about, then read as operands.\n"
    "With no words at all, the program prints its banner and a short usage.\n"
    "\n"
    "Files (in the current directory unless krvx.ctl gives a path):\n"
    "  krvx.ctl           the configuration (read)\n"
    "  filearea.ctl       the board's file areas, CTL.FILEAREA_CTL (read)\n"
    "  FILES.BBS          each area's list (read and rewritten; FILES.Bak kept)\n"
    "  backup.bbs         every FILES.BBS as FILELIST found it (written)\n"
    "  korvex.log         the log, LOG.LOGFILE (appended)\n"
    "  templates, file lists and the file database (LST.FILEBASE) are named\n"
    "  in krvx.ctl: templates are read, lists written, the database both\n"
    "  korvex.lck         held while FILELIST, UPDATE or RESTORE runs\n"
    "  $debug$.dmp        what CONFIG read (written)\n"
    "\n"
    "Exit status:\n"
    "  0  every selected mode did its work\n"
    "  1  krvx.ctl is missing, unreadable or has errors\n"
    "  2  the log file could not be opened\n"
    "  3  a step failed (see the log)\n"
    "  4  memory ran out\n"
    "  5  another korvex holds korvex.lck: nothing done\n"
    "  128+N  stopped by signal N (SIGINT, SIGTERM, SIGHUP); no list half written\n"
    "A failed run also says what failed, and why, in one line on standard error.\n"
    "\n"
    "See man korvex for the details.\n";

// A relative name, opened after the directory words have been followed, so -C decides which
// board's file is read.
inline constexpr char kConfigFileName[] = "krvx.ctl";

// The end of a dry run: the labels of an area's diff, then a line per list.
inline constexpr char kDryRunBefore[] = "%s (before)";
// Takes the area's tag, not the path of its list.
inline constexpr char kDryRunAfter[] = "%s (after)";
// The conversion needs an unsigned long long, so the caller casts the 64-bit size.
inline constexpr char kDryRunList[] = "would write %s: %llu bytes\n";
inline constexpr char kCheckCtl[] = "please check the KRVX.CTL file!\n";
// CONFIG prints this variant without a newline; the other modes and --dupes print the one with it.
inline constexpr char kCheckCtlConfigMode[] = "please check the KRVX.CTL file";

// Logged as a line of its own after the line that announced the step, hence the indent.
inline constexpr char kFailed[] = "  failed";
inline constexpr char kLoadingFileAreas[] = "loading filearea configuration";
inline constexpr char kLoadingTemplates[] = "loading templates";
inline constexpr char kDumping[] = "dumping read .CTL information to $debug$.dmp";
inline constexpr char kShutdown[] = "shutdown";
inline constexpr char kLoadingDatabase[] = "loading database";
inline constexpr char kScanning[] = "scanning fileareas";
inline constexpr char kWritingList[] = "writing: %s";
inline constexpr char kWritingDatabase[] = "writing database";
// Takes an unsigned long, so the 32-bit total is cast at the call.
inline constexpr char kTotalMemory[] = "Total memory used: %lu";
// Announces the delayed pass when -NoBBS is in force: only areas marked WriteBBS are written then.
inline constexpr char kWritingBbsForced[] = "writing files.bbs (forced only)";
inline constexpr char kWritingBbsDelayed[] = "writing files.bbs (delayed)";
inline constexpr char kUpdating[] = "Updating fileareas";
inline constexpr char kRestoring[] = "restoring files.bbs in all fileareas";
// Hours, minutes and seconds. Two digits is a minimum width, so a run of 100 hours prints three
// digits for the hours.
inline constexpr char kActive[] = "active: %02d:%02d:%02d";

// Goes to the console, while kLockHeldElsewhere gives the reason in the recorded failure for the
// same event.
inline constexpr char kBoardLocked[] =
    "another korvex is working in this directory (korvex.lck is locked): nothing done\n";
inline constexpr char kLockFailed[] = "cannot open the lock file korvex.lck: nothing done\n";

// What made a mode fail, on standard error after the program's name and in
// the log; the failures themselves are worded in base/run_failure_messages.h.
inline constexpr char kLockHeldElsewhere[] = "another korvex holds it";
inline constexpr char kNoLogFileNamed[] = "LOG.LOGFILE names no log file";
// The fallback for a mode that ended with a failure status but recorded no failure.
inline constexpr char kModeFailed[] = "%s failed: see the log";
inline constexpr char kInterruptedBy[] = "interrupted by %s";
inline constexpr char kSignalInt[] = "SIGINT";
inline constexpr char kSignalTerm[] = "SIGTERM";
inline constexpr char kSignalHup[] = "SIGHUP";
// Used for a signal that SignalName has no name for.
inline constexpr char kSignalNumber[] = "signal %d";
// The mode names fill kModeFailed; they play no part in parsing the command words.
inline constexpr char kModeConfig[] = "CONFIG";
inline constexpr char kModeFileList[] = "FILELIST";
inline constexpr char kModeUpdate[] = "UPDATE";
inline constexpr char kModeRestore[] = "RESTORE";
inline constexpr char kModeDupes[] = "--dupes";

// --dupes: the report on standard output, a progress line on a terminal.
inline constexpr char kDupesListing[] = "\rlisting area %zu of %zu   ";
// The carriage return redraws the line in place. The first number is one more than the count
// already done, so it starts at 1.
inline constexpr char kDupesReading[] = "\rreading file %zu of %zu   ";
// Blanks out the progress line and returns to the first column, so the report starts on a clean
// line.
inline constexpr char kDupesProgressGone[] = "\r                                        \r";
inline constexpr char kDupesSameName[] = "same name %s\n";
// The checksum is padded with zeros to eight hex digits: 1A2B prints as 00001A2B.
inline constexpr char kDupesSameContent[] = "same content, %llu bytes, CRC-32 %08X\n";
// The tag padded to the block's widest, then the host path.
inline constexpr char kDupesPlace[] = "  %-*s  %s\n";
inline constexpr char kDupesSummary[] =
    "%zu files; groups in more than one area: %zu by name, %zu by content\n";
// For a directory that could not be listed; kDupesUnread is for a single file. Both take program
// name, host path and reason.
inline constexpr char kDupesUnlisted[] = "%s: cannot list %s: %s; its files are left out\n";
inline constexpr char kDupesUnread[] = "%s: cannot read %s: %s; left out of the content check\n";
