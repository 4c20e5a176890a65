% filearea.ctl of the example board: twelve areas, five in the Tools
% division, six in the Fun division (read from an included file) and Docs
% outside both. The full names of the areas are Tools.Util, Tools.Arc,
% Tools.Comms, Tools.Bbs, Tools.Prog, Tools.Virus, Fun.Games, Fun.Demos,
% Fun.Music, Fun.Gfx, Fun.Doors and Docs.
%
% Lines starting with ';', '%' or '#' are comments. Paths are relative to
% the board's directory, the one krvxw runs in; CTL.CHANGEPATH in krvx.ctl
% can rewrite DOS paths (C:\MAX\FILES\...) to host paths.
%
% Inside an area, a "%Korvex" line sets maintenance marks for korvex only
% (the board takes it for a comment), for example:
%         %Korvex SortFiles KillOffline WriteBBS

FileDivisionBegin Tools Normal . Tools and utilities

FileArea Util
        Desc            DOS and OS/2 utilities
        Download        files/util/
        ACS             Normal
End FileArea

FileArea Arc
        Desc            Archivers and compression tools
        Download        files/arc/
        ACS             Normal
End FileArea

FileArea Comms
        Desc            Terminals, mailers and FidoNet tools
        Download        files/comms/
        ACS             Normal
End FileArea

FileArea Bbs
        Desc            BBS software and sysop utilities
        Download        files/bbs/
        ACS             Normal
End FileArea

% The programming area holds RAR archives: their FILE_ID.DIZ is unpacked
% with the EXTRACT command of ARC.RAR in krvx.ctl.
FileArea Prog
        Desc            Programming: compilers, libraries, sources
        Download        files/prog/
        ACS             Normal
End FileArea

FileArea Virus
        Desc            Virus scanners and cleaners
        Download        files/virus/
        ACS             Normal
End FileArea

FileDivisionEnd

% The Fun division keeps its areas in a file of their own; an included file
% goes on with the division it is included in.
FileDivisionBegin Fun Normal . Games and fun
Include fileareas/fun.ctl
FileDivisionEnd

FileArea Docs
        Desc            Texts and documentation
        Download        files/docs/
        ACS             Normal
End FileArea
