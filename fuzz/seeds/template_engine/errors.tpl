@filesize(,R)
@filesize(10, R)
@filename()
@none(3)
mail@
@begin@x@end@y
