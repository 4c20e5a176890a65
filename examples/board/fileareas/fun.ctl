% Areas of the Fun division, included by ../filearea.ctl. Line numbers in
% messages about this file count from its own first line. A FileDivisionEnd
% here would only end this file, not the division.

FileArea Games
        Desc            Games and fun
        Download        files/games/
        ACS             Normal
End FileArea

FileArea Demos
        Desc            Demos and music disks
        Download        files/demos/
        ACS             Normal
        Type            Slow
End FileArea
