@filename(0) from @systemname(0,N), @date(0)
