Top @areaname(10,L)
@begin@
@filename(12)@filesize(10,R)@filedate(8)@new(3) @filedesc(45,L)
@longfiledesc(0,N)
@end@
@adjustbegin()@filename(0)@filesize(0,R)@adjustend(25,L)
@whitespace(46)@day(5)@ifile@
	Tab
