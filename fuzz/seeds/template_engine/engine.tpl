@whitespace(46)@adjustbegin()@filename(0)@filesize(0,RC)@adjustend(30,C)@new(3)
@filedesc(20,R)
   @longfiledesc(10,L)|@day(2)@ifile@@blocksize(3,R)
@whitespace(0)@areaname(5,C)@totalmsize(9,RC)@fileksize(4,L)@filedate(8)
