
 ------------------------------------------------------------------------------
 @areafullname(0,N) - @areadesc(0,N)
 @adjustbegin()@newareafiles(0,RC) new, @newfileskbytes(0,RC) KB@adjustend(78,R)
 ------------------------------------------------------------------------------
@begin@
 @filename(12) @fileksize(7,R) @filedate(8) @new(1) @filedesc(46,L)
                                 @longfiledesc(46,L)
@end@
