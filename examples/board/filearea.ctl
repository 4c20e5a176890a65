% filearea.ctl of the example board: two divisions, three areas.
% The full names of the areas are Tools.Util, Fun.Games and Docs.

FileDivisionBegin Tools Normal . Tools and utilities

FileArea Util
        Desc            DOS and OS/2 utilities
        Download        files/util/
        ACS             Normal
End FileArea

FileDivisionEnd

FileDivisionBegin Fun Normal . Games and fun

FileArea Games
        Desc            Games and fun
        Download        files/games/
        ACS             Normal
End FileArea

FileDivisionEnd

FileArea Docs
        Desc            Texts and documentation
        Download        files/docs/
        ACS             Normal
End FileArea
