
@areafullname(0,N): @areadesc(0,N)
@begin@
@filename(12) @filesize(9,R) @filedate(0) @new(3) @filedesc(0,N)
                                  @longfiledesc(0,N)
@end@
