#!/bin/sh
# Stands in for an archiver whose calls the archives test must see: writes
# its working directory and each argument on a line of its own to $RECORD.
{
  echo "cwd=$(pwd)"
  for arg in "$@"; do echo "arg=$arg"; done
  echo "--"
} >> "$RECORD"
