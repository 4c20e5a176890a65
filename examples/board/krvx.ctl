; krvx.ctl of the example board. korvex reads it from the current directory.

CTL.FILEAREA_CTL    "filearea.ctl"

LOG.LOGFILE         "korvex.log"
;                    level: 0   1   2   3   4   5   (file screen, per level)
LOG.MODULE.KORVEX    + +  + +  + +  + +  + -  - -
LOG.MODULE.READMAX   + +  + +  + +  + -  - -  - -
LOG.MODULE.READTPL   + +  + +  + +  + -  - -  - -
LOG.MODULE.READBBS   + +  + +  + +  + -  - -  - -
LOG.MODULE.READFILE  + +  + +  + +  + -  - -  - -
LOG.MODULE.READDIZ   + +  + +  + +  + -  - -  - -
LOG.MODULE.READRAR   + +  + +  + +  + -  - -  - -
LOG.MODULE.READZIP   + +  + +  + +  + -  - -  - -
LOG.MODULE.WRITELST  + +  + +  + +  + +  - -  - -

ARC.TMP_DIR         "tmp/"
ARC.FILE_ID_DIZ     "FILE_ID.DIZ"

BBS.FILES_BBS       "FILES.BBS"
BBS.FILES_IGNORE    "FILES.*"
BBS.FILES_IGNORE    "*.HDR"
BBS.SHORTDESC       13
BBS.LONGDESC        31
BBS.DLC.SUPPORT     Yes
BBS.DLC.START       [
BBS.DLC.END         ]
BBS.DLC.LENGTH      2
BBS.DLC.ZEROED      Yes
BBS.NO_DESC         "No description yet (added $(DATE))"

LST.USERNAME        "Example Sysop"
LST.SYSTEMNAME      "The Example Board"
LST.WEEK1           "*"
LST.WEEK2           "+"
LST.OLDER           " "
LST.OFFLINE         "offline"
