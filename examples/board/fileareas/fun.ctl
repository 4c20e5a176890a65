% Areas of the Fun division, included by ../filearea.ctl. Line numbers in
% messages about this file count from its own first line. A FileDivisionEnd
% here would only end this file, not the division.

% Uploads to the games area arrive from a file echo with a .hdr file beside
% them; BBS.AUTOUUE_HDR in krvx.ctl builds their descriptions.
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

FileArea Music
        Desc            MOD and S3M music, trackers and players
        Download        files/music/
        ACS             Normal
End FileArea

FileArea Gfx
        Desc            GIF pictures and ANSI art
        Download        files/gfx/
        ACS             Normal
End FileArea

FileArea Doors
        Desc            Door games for the BBS
        Download        files/doors/
        ACS             Normal
End FileArea
