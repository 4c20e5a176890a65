 @prgversion(0) - @systemname(0,N), sysop @username(0,N)
