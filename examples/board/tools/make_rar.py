#!/usr/bin/env python3
"""Writes a RAR 2.0 archive whose members are stored (method 0x30, no
compression), so any RAR extractor can unpack it.

    make_rar.py ARCHIVE.RAR FILE...

Members get the file's base name, its modification time and DOS attributes
0x20; the archive is written anew.
"""
import os
import struct
import sys
import time
import zlib


def crc16(header):
    # HEAD_CRC: the low 16 bits of the CRC-32 of the header after the field.
    return zlib.crc32(header[2:]) & 0xFFFF


def block(head_type, flags, fields):
    size = 7 + len(fields)
    header = struct.pack("<HBHH", 0, head_type, flags, size) + fields
    return struct.pack("<H", crc16(header)) + header[2:]


def dos_time(seconds):
    t = time.localtime(seconds)
    year = max(t.tm_year, 1980)
    return ((year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16
            | t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2)


def member(path):
    with open(path, "rb") as f:
        data = f.read()
    name = os.path.basename(path).encode("ascii")
    fields = struct.pack("<IIBIIBBHI", len(data), len(data), 0,  # packed, unpacked, MS-DOS
                         zlib.crc32(data), dos_time(os.stat(path).st_mtime),
                         20, 0x30, len(name), 0x20) + name       # version 2.0, stored
    # 0x8000: a packed-data size follows in the header.
    return block(0x74, 0x8000, fields) + data


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: make_rar.py ARCHIVE.RAR FILE...\n")
        return 2
    out = b"Rar!\x1a\x07\x00" + block(0x73, 0, struct.pack("<HI", 0, 0))
    for path in argv[2:]:
        out += member(path)
    with open(argv[1], "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
