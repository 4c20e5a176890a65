Name: @filename(12) Size: @filesize(10,RC)
@foo(10,L)
5 @@ 10 @(x)
