FileArea A
 Desc a
 Download C:\FILES\A
 FileList D:\LISTS\A.BBS
 ACS Normal
 Type Slow Staged CD Bogus
 %Korvex SortFiles KillOffline WriteBBS Nope
 ; comment
 Barricade x y
End Division
Area
 Desc
End
DUMMY1
FileArea B
 dummy2
 Download
End FileArea
Include filearea.ctl
Include FILEAREA.CTL
Include missing.ctl
FileDivisionEnd
FileArea C
 Download c
End
