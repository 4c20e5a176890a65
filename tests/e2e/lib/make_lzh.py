#!/usr/bin/env python3
"""Writes an LHA archive of stored members (method -lh0-, no compression):
Debian's lhasa only unpacks, and its counterparts that pack need a Java
runtime.

    make_lzh.py LEVEL ARCHIVE.LZH [NAME=]FILE...

LEVEL is the header level, 0 or 2. Members get the file's base name as it
is spelt, or NAME, and its modification time; at level 2 a NAME with '/'
puts the member into folders. The archive is written anew.
"""
import os
import struct
import sys
import time


def crc16(data):
    # CRC-16/ARC over the member's data: reflected polynomial 0xA001, start 0.
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def dos_time(mtime):
    t = time.localtime(mtime)
    return ((t.tm_year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16 |
            t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2)


def level0(name, data, mtime):
    # Size byte and checksum byte, then the bytes they cover.
    body = (b"-lh0-" + struct.pack("<III", len(data), len(data), dos_time(mtime)) +
            bytes([0x20, 0, len(name)]) + name + struct.pack("<H", crc16(data)))
    return bytes([len(body), sum(body) & 0xFF]) + body


def level2(name, data, mtime):
    # Extended headers follow, each led by its size: 0x00 holds the CRC-16
    # of the whole header (taken with that field 0), 0x01 the name, 0x02 the
    # folders, each ended by 0xFF; a size of 0 ends the list.
    folders, _, name = name.rpartition(b"/")
    ext = struct.pack("<HBH", 5, 0x00, 0) + struct.pack("<HB", 3 + len(name), 0x01) + name
    if folders:
        path = folders.replace(b"/", b"\xff") + b"\xff"
        ext += struct.pack("<HB", 3 + len(path), 0x02) + path
    ext += struct.pack("<H", 0)
    size = 24 + len(ext)
    head = bytearray(struct.pack("<H", size) + b"-lh0-" +
                     struct.pack("<IIIBB", len(data), len(data), int(mtime), 0x20, 2) +
                     struct.pack("<HB", crc16(data), ord("U")) + ext)
    head[27:29] = struct.pack("<H", crc16(head))
    return bytes(head)


def main():
    level, path, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    write = {"0": level0, "2": level2}[level]
    out = bytearray()
    for arg in files:
        name, _, member = arg.rpartition("=")
        with open(member, "rb") as f:
            data = f.read()
        stored = (name or os.path.basename(member)).encode()
        out += write(stored, data, os.path.getmtime(member)) + data
    out += b"\0"
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
