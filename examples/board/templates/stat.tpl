
 ==============================================================================
 Area                                        Files   New  Offline        KBytes
 ------------------------------------------------------------------------------
@begin@
 @areafullname(40,L) @areafiles(8,RC) @newareafiles(5,R) @offareafiles(8,R) @areakbytes(13,RC)
@end@
 ------------------------------------------------------------------------------
 Total                                    @totalfiles(8,RC) @totalnewfiles(5,R) @totalofffiles(8,R) @totalksize(13,RC)
