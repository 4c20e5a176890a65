% filearea.ctl of the example board: two divisions, four areas, one of
% the divisions read from an included file. The full names of the areas are
% Tools.Util, Fun.Games, Fun.Demos and Docs.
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
