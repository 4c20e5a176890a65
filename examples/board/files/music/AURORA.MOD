Stands in for a module on the example board.
