; krvx.ctl of the example board: korvex's own settings.
;
; korvex reads this file from the current directory, so run it from the
; board's configuration folder. One keyword per line, followed by its
; arguments; keywords are matched ignoring case. Lines that start with ';'
; and empty lines are ignored; comments go on lines of their own. Texts are
; written between double quotes and cannot hold a double quote themselves.
; Paths may be written DOS style (C:\MAX\FILES\) or Unix style
; (/srv/max/files/); relative paths start from this folder. Keywords marked
; "repeatable" add one entry per line; for all others the last line counts.
;
; Some texts may hold macros, written $(NAME), filled in when they are used:
;   $(DATE) 21-12-97   $(LDATE) 21-Dec-1997   $(TIME) 21:26  (the run's start)
;   $(ARC) the archive and $(DIZ) the description file of an archiver command
;   $(AREA) $(FROM) $(SUBJ) $(UDATE) $(UTIME)  fields of an upload's .hdr file
; In archiver commands korvex quotes every macro value for the shell itself,
; so write $(ARC) and $(DIZ) bare, without quotes around them.


; ----------------------------------------------------------------------------
; The board
; ----------------------------------------------------------------------------

; The board's file area definitions.
CTL.FILEAREA_CTL    "filearea.ctl"

; Repeatable: a path prefix in the board's files and what replaces it here,
; for a board that was moved. The first pair whose prefix matches an area's
; path is used (letter case ignored). The example board uses relative paths,
; so this pair changes nothing here.
CTL.CHANGEPATH      "C:\MAX\FILES\" "/srv/max/files/"


; ----------------------------------------------------------------------------
; Log
; ----------------------------------------------------------------------------

; The log file; it is appended to on every run.
LOG.LOGFILE         "korvex.log"

; Where each module reports, per level: six pairs of '+' (on) or '-' (off),
; for the levels 0 major, 1 error, 2 warning, 3 progress, 4 detail, 5 trace;
; in each pair the first sign is for the log file, the second for the screen.
; A module without a line reports nothing. Keep levels 0 and 1 on for the
; file: that is where every failure and error of a run from cron is found.
;                    level: 0    1    2    3    4    5
LOG.MODULE.KORVEX    + +  + +  + +  + +  + -  - -
LOG.MODULE.READMAX   + +  + +  + +  + -  - -  - -
LOG.MODULE.READTPL   + +  + +  + +  + -  - -  - -
LOG.MODULE.READBBS   + +  + +  + +  + -  - -  - -
LOG.MODULE.READFILE  + +  + +  + +  + -  - -  - -
LOG.MODULE.READDIZ   + +  + +  + +  + -  - -  - -
LOG.MODULE.READRAR   + +  + +  + +  + -  - -  - -
LOG.MODULE.READZIP   + +  + +  + +  + -  - -  - -
LOG.MODULE.WRITELST  + +  + +  + +  + +  - -  - -

; Yes or No; shown by the CONFIG dump, nothing else uses it.
LOG.DUMBDRIVE       No


; ----------------------------------------------------------------------------
; Archives
; ----------------------------------------------------------------------------

; The work directory into which description files are extracted. End it with
; a separator: file names are appended to it.
ARC.TMP_DIR         "tmp/"

; Repeatable: the names of the description files looked for inside RAR and
; ZIP archives; the first member that matches any of them is taken. The first
; name is also the name of the files korvex adds.
ARC.FILE_ID_DIZ     "FILE_ID.DIZ"
ARC.FILE_ID_DIZ     "DESC.SDI"

; RAR archives. NO_DESC (repeatable) gives the description of an archive
; without a description file inside; EXTRACT copies $(DIZ) out of $(ARC)
; into the work directory; ADD puts $(DIZ) into $(ARC). korvex finds the
; description file by reading the archive's headers and only unpacks it with
; EXTRACT: here bsdtar of Debian's libarchive-tools. Its -s drops the
; member's folders, so the file lands in the work directory itself, and the
; -- keeps a member name that starts with '-' from being taken for an
; option. ADD needs the rar program, which Debian does not ship; without it
; adding a description to a RAR archive fails and is logged.
ARC.RAR
    NO_DESC         "RAR archive, no description inside"
    EXTRACT         "bsdtar -xf $(ARC) -s ',^.*/,,' -- $(DIZ)"
    ADD             "rar a -ep -inul $(ARC) $(DIZ)"
END ARC

; ZIP archives: korvex reads them itself, so there is no EXTRACT.
ARC.ZIP
    NO_DESC         "ZIP archive, no description inside"
    ADD             "zip -j -q $(ARC) $(DIZ)"
END ARC

; Repeatable: any other archive format, with a name for the log. IDENT
; offset,bytes is its signature: the bytes (hexadecimal, no blanks) found at
; that offset of the file. Formats are tried in this order and the first
; match wins; a block without IDENT would match every file. korvex cannot
; read these archives itself: EXTRACT must leave the description file in the
; work directory (the command runs there) under the name $(DIZ), and korvex
; reads whatever it left. Names in archives come in any letter case (LHA
; level-0 archives store them in lower case), so the commands below unpack
; every member whose name could be $(DIZ) into a folder of their own,
; ignoring the members' folders, and move the one whose name is $(DIZ) in
; any case into place; arj and lha match letters in one case only, so $p
; has a '?' for each letter. set -f and an empty IFS keep the shell from
; splitting or expanding the names in $a, $d and $p.
;
; ARJ: arj of Debian's package arj.
ARC.EXTERNAL ARJ
    IDENT           0,60EA
    EXTRACT         "a=$(ARC) d=$(DIZ); set -f; IFS=; p=`printf %s $d | sed 's/[[:alpha:]]/?/g'`; rm -rf unpacked && mkdir unpacked && arj e -y -htunpacked -- $a $p; find unpacked -type f -iname $d -exec mv -f {} $d \; ; rm -rf unpacked"
    NO_DESC         "ARJ archive, no description inside"
END ARC

; LHA: the "-lh" of the method name (-lh0- to -lh7-) at offset 2; lha of
; Debian's package lhasa, which only unpacks. Its names match with their
; folders, hence */$p as well.
ARC.EXTERNAL LHA
    IDENT           2,2D6C68
    EXTRACT         "a=$(ARC) d=$(DIZ); set -f; IFS=; p=`printf %s $d | sed 's/[[:alpha:]]/?/g'`; rm -rf unpacked && mkdir unpacked && lha eqiw=unpacked $a $p */$p; find unpacked -type f -iname $d -exec mv -f {} $d \; ; rm -rf unpacked"
    NO_DESC         "LHA archive, no description inside"
END ARC

; 7z: 7zz of Debian's package 7zip; -ssc- matches names in any case, -r in
; any folder.
ARC.EXTERNAL 7Z
    IDENT           0,377ABCAF271C
    EXTRACT         "a=$(ARC) d=$(DIZ); set -f; IFS=; rm -rf unpacked && mkdir unpacked && 7zz e -y -ssc- -r -bso0 -bsp0 -ounpacked -- $a $d; find unpacked -type f -iname $d -exec mv -f {} $d \; ; rm -rf unpacked"
    NO_DESC         "7z archive, no description inside"
END ARC


; ----------------------------------------------------------------------------
; FILES.BBS
; ----------------------------------------------------------------------------

; The name of an area's description list when filearea.ctl names none.
BBS.FILES_BBS       "FILES.BBS"

; Repeatable: masks of files that are never listed.
BBS.FILES_IGNORE    "FILES.*"
BBS.FILES_IGNORE    "*.HDR"

; Repeatable: masks of files that are given no description.
BBS.NO_DESC_FILE    "*.TIC"

; Repeatable: description lines that are dropped (whole lines, case ignored).
BBS.DESC_KILL       "-"
BBS.DESC_KILL       "none"

; Repeatable: the description given to a file korvex cannot describe.
BBS.NO_DESC         "No description yet"
BBS.NO_DESC         "(added $(DATE))"

; Repeatable: masks of files whose description is taken anew in every run.
BBS.REDESCRIPT      "ALLFILES.ZIP"

; The column where a file's description starts (13 or more): BBS.SHORTDESC
; sets it for reading and writing, .READ and .WRITE set one side.
BBS.SHORTDESC       13
BBS.SHORTDESC.READ  13
BBS.SHORTDESC.WRITE 13

; Further description lines: BBS.LONGDESC sets both sides; reading removes up
; to .READ leading blanks, writing indents them by .WRITE blanks.
BBS.LONGDESC        19
BBS.LONGDESC.READ   31
BBS.LONGDESC.WRITE  19

; Download counters such as [07] after the file name: Yes or No, the
; characters around the counter, its digits, and Yes for leading zeros.
BBS.DLC.SUPPORT     Yes
BBS.DLC.START       [
BBS.DLC.END         ]
BBS.DLC.LENGTH      2
BBS.DLC.ZEROED      Yes

; How many earlier backups of the lists FILELIST keeps beside backup.bbs
; (0 to 99): the one a run replaces becomes backup.bbs.1, .1 becomes .2 and
; so on, the oldest goes. 0 keeps backup.bbs alone. `krvxw restore
; backup.bbs.3` restores an earlier one.
BBS.BACKUPS         7

; Repeatable: rules that clean the descriptions of the areas whose full tag
; or download path matches one of the masks (at most ten on the line). The
; last matching block applies to an area.
;   CHECK A       only touch descriptions without box or control characters
;   CHECK N       never touch them
;   STRIP I       blank unusual characters; STRIP I C keeps accented letters
;   LEAVE         characters that stripping leaves alone
;   REPLACE_STR   a text and what replaces it (repeatable; the line keeps its
;                 length: a shorter replacement is padded with blanks)
;   WRAP_LEN      re-wrap descriptions to lines shorter than this; 0 = off
BBS.WRAP "Tools.Util" "Docs"
    CHECK           A
    STRIP           I C
    LEAVE           "~"
    REPLACE_STR     "(c)" "(C)"
    WRAP_LEN        45
END WRAP

; Repeatable: uploads that arrive with a .hdr file beside them (Area, Date,
; From and Subj of the message they came in), for the areas whose full tag or
; download path matches a mask. A file that has no description inside gets
; its description from the header. The example's games area has two: for
; CAVERN.ZIP and for LANDER.EXE, which is no archive, so its header stays.
;   DESC      a description line built from the header (repeatable)
;   ADD_DIZ   Yes: add a FILE_ID.DIZ made from TPL.FILE_ID_DIZ to the archive
;   ADD_HDR   Yes: add the .hdr file to the archive
;   DEL_HDR   Yes: delete the .hdr file afterwards
BBS.AUTOUUE_HDR "Fun.Games"
    DESC            "$(SUBJ)"
    DESC            "from $(FROM) in $(AREA), $(UDATE) $(UTIME)"
    ADD_DIZ         Yes
    ADD_HDR         No
    DEL_HDR         Yes
END AUTOUUE


; ----------------------------------------------------------------------------
; File lists
; ----------------------------------------------------------------------------

; What every LIST block starts from; a LIST block can set its own. Only the
; LST. lines above a LIST block count for it.
LST.USERNAME        "Example Sysop"
LST.SYSTEMNAME      "The Example Board"
; The age marks of files of the last one to four weeks, and of older files.
LST.WEEK1           "*"
LST.WEEK2           "+"
LST.WEEK3           " "
LST.WEEK4           " "
LST.OLDER           " "
; Shown for a file that is listed but not in its directory.
LST.OFFLINE         "offline"

; Repeatable, for all lists: descriptions whose first line is one of these
; are not shown.
LST.DESC_IGNORE     "No description yet"

; The file database: FILELIST keeps every area in it and takes over, in the
; next run, the areas whose directory and FILES.BBS have not changed. Not used
; by the example board yet; remove the ';' to turn it on.
; LST.FILEBASE      "files.dat"

; The template from which a FILE_ID.DIZ is made for an archive that has none
; (see ADD_DIZ above).
TPL.FILE_ID_DIZ     "templates/file_id.tpl"

; Repeatable: one file list each, written by FILELIST.
;   USERNAME, SYSTEMNAME, WEEK1-WEEK4, OLDER, OFFLINE  as the LST. lines
;   FILEAGE     days a file counts as new, optionally for a mask of areas
;   AREACHECK   letters, optionally a mask: F only areas with files, A only
;               new files, O only offline files, D no comment lines
;   INCLUDE, EXCLUDE  area masks; the last matching one decides, an area
;               that matches none is listed
;   HEADER, FOOTER    templates written at the top and at the end
;   AREA        the template of each area's section, optionally for a mask
;   STATISTIC   the template of the statistics, one line per area
;   NO_COPYRIGHT      leaves out the closing banner
;   FORMAT JSON one JSON document instead of the templates (FORMAT TEXT)
; For FILEAGE, AREACHECK and AREA the last line whose mask matches counts.

; Every file of every area: area headers, one line per file with its size,
; date and age mark, the description wrapped under its column, statistics.
LIST "ALLFILES.TXT"
  HEADER      "templates/header.tpl"
  AREA        "templates/area.tpl"
  STATISTIC   "templates/stat.tpl"
  FOOTER      "templates/footer.tpl"
  FILEAGE     7
  AREACHECK   Files
END LIST

; Only the files of the last 14 days, and only the areas that have some;
; comment lines of FILES.BBS are left out.
LIST "NEWFILES.TXT"
  HEADER      "templates/new_head.tpl"
  AREA        "templates/new_area.tpl"
  STATISTIC   "templates/new_stat.tpl"
  FOOTER      "templates/footer.tpl"
  FILEAGE     14
  AREACHECK   Age D
END LIST

; The same files for web pages and scripts, as JSON; remove the ';' to turn
; it on.
; LIST "ALLFILES.JSN"
;   FORMAT      JSON
;   FILEAGE     7
; END LIST
