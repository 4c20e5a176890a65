FileDivisionBegin A Normal . a
FileDivisionBegin B Normal . b
FileDivisionBegin C Normal
FileDivisionBegin D
FileDivisionBegin
FileArea X
 Desc x
 Download x/
End
FileDivisionEnd
FileDivisionEnd
FileDivisionBegin E Sysop . e
Include C:\filearea.ctl
FileDivisionEnd
FileDivisionEnd
FileDivisionEnd
FileDivisionEnd
FileDivisionEnd
