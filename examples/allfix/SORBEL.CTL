; SORBEL.CTL of the example: every ALLFIX area becomes an area block of the
; board's filearea.ctl. sorbel reads this file from the current directory.

AF.PATH     "areas.dat"
CTL.PATH    "allfix.ctl"

; One block writes one line per area: the line whose pattern matches the
; area's tag, the last one when several do (no pattern means "*").
CTL.STRING
  "FileArea $(TAG_)"
END

CTL.STRING
  "        Desc            $(DESC)"
END

CTL.STRING
  "        Download        $(DOWNLOAD)"
END

CTL.STRING
  "        ACS             Normal"
  "        ACS             Sysop"        "PRIVATE.*"
END

CTL.STRING
  "        FileList        C:\FILES\LISTS\AREA$(COUNTER).BBS"   "NODELIST"
END

CTL.STRING
  "End FileArea"
END

CTL.STRING
  ""
END
