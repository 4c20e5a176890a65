#pragma once
// Texts of the entry point and the run modes.

#include "base/version.h"

inline constexpr char kBannerFormat[] = "%s %s \xF9 Maximus FileList Maker \xF9 %s %s \n";
inline constexpr char kBannerNotice[] =
    "Copyright (c) 1997-2026 the Korvex developers. Free to use, copy and change.\n";

inline constexpr char kUsageHead[] = "Usage:\n\n";
inline constexpr char kUsageProgram[] = "%s <commands> [switches]\n\n";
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

inline constexpr char kConfigFileName[] = "krvx.ctl";
inline constexpr char kCheckCtl[] = "please check the KRVX.CTL file!\n";
inline constexpr char kCheckCtlConfigMode[] = "please check the KRVX.CTL file";

inline constexpr char kFailed[] = "  failed";
inline constexpr char kLoadingFileAreas[] = "loading filearea configuration";
inline constexpr char kLoadingTemplates[] = "loading templates";
inline constexpr char kDumping[] = "dumping read .CTL information to $debug$.dmp";
inline constexpr char kShutdown[] = "shutdown";
inline constexpr char kLoadingDatabase[] = "loading database";
inline constexpr char kScanning[] = "scanning fileareas";
inline constexpr char kWritingList[] = "writing: %s";
inline constexpr char kWritingDatabase[] = "writing database";
inline constexpr char kTotalMemory[] = "Total memory used: %lu";
inline constexpr char kWritingBbsForced[] = "writing files.bbs (forced only)";
inline constexpr char kWritingBbsDelayed[] = "writing files.bbs (delayed)";
inline constexpr char kUpdating[] = "Updating fileareas";
inline constexpr char kRestoring[] = "restoring files.bbs in all fileareas";
inline constexpr char kActive[] = "active: %02d:%02d:%02d";

inline constexpr char kBoardLocked[] =
    "another korvex is working in this directory (korvex.lck is locked): nothing done\n";
inline constexpr char kLockFailed[] = "cannot open the lock file korvex.lck: nothing done\n";
