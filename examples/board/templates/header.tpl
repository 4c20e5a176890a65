 ==============================================================================
 @systemname(78,C)
 @adjustbegin()All files, listed @date(0) at @time(0)@adjustend(78,C)
 ==============================================================================
 Sysop: @username(0,N)
 Age marks: * new this week, + new last week.
