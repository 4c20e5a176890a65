% filearea.ctl of the example board: two divisions, three areas.

FileDivisionBegin Tools
        Desc            Tools and utilities

FileArea Util
        Desc            DOS and OS/2 utilities
        Download        files/util/
        ACS             Normal
End FileArea

FileDivisionEnd

FileArea Games
        Desc            Games and fun
        Download        files/games/
        ACS             Normal
End FileArea

FileArea Docs
        Desc            Texts and documentation
        Download        files/docs/
        ACS             Normal
End FileArea
