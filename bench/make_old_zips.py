#!/usr/bin/env python3
"""Writes ZIP archives with one large shrunk (method 1) or imploded (method 6,
8K dictionary, three trees) member, for timing the decompressors. Debian's
zip cannot write these methods. The encoders are simple: shrink is greedy
LZW with partial clears, implode uses flat trees and greedy matching."""
import struct
import sys
import zlib


def shrink(data):
    # The encoder keeps exactly the decoder's table: each code after the
    # first adds (previous code, first byte of this one). When one slot is
    # left, the next code is a literal, so the code before a partial clear is
    # never a freed leaf.
    out = bytearray()
    acc = nbits = 0
    width = 9
    prefix = [None] * 8192
    suffix = [0] * 8192
    table = {}

    def put(code, n):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += n
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def emit(code):
        nonlocal width
        while code >= (1 << width):
            put(256, width)
            put(1, width)
            width += 1
        put(code, width)

    def free_slots():
        return [c for c in range(257, 8192) if prefix[c] is None]

    free = free_slots()
    free_at = 0
    prev = None
    i, n = 0, len(data)
    while i < n:
        left = len(free) - free_at
        if prev is not None and left == 0:
            put(256, width)
            put(2, width)
            parents = {prefix[c] for c in range(257, 8192) if prefix[c] is not None}
            for c in range(257, 8192):
                if prefix[c] is not None and c not in parents:
                    if table.get((prefix[c], suffix[c])) == c:
                        del table[(prefix[c], suffix[c])]
                    prefix[c] = None
            free, free_at = free_slots(), 0
            left = len(free)
        code, j = data[i], i + 1
        if left > 1:
            while j < n and (code, data[j]) in table:
                code = table[(code, data[j])]
                j += 1
        emit(code)
        if prev is not None:
            slot = free[free_at]
            free_at += 1
            prefix[slot], suffix[slot] = prev, data[i]
            table.setdefault((prev, data[i]), slot)
        prev = code
        i = j
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def implode(data):
    out, acc, nbits = bytearray(), 0, 0

    def put(v, n):
        nonlocal acc, nbits
        acc |= v << nbits
        nbits += n
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def code(symbol, bits):  # flat tree: code is all-ones minus symbol, MSB first
        c = (1 << bits) - 1 - symbol
        for b in range(bits - 1, -1, -1):
            put((c >> b) & 1, 1)

    # Trees: literal 256 x 8 bits, length 64 x 6, distance 64 x 6.
    for symbols, bits in ((256, 8), (64, 6), (64, 6)):
        n = symbols // 16
        put(n - 1, 8)
        for _ in range(n):
            put(15 << 4 | (bits - 1), 8)
    heads = {}
    i, n = 0, len(data)
    while i < n:
        best_len, best_dist = 0, 0
        if i + 3 <= n:
            key = data[i:i + 3]
            j = heads.get(key)
            heads[key] = i
            if j is not None and i - j <= 8192:
                length = 3
                limit = min(n - i, 63 + 255 + 3)
                while length < limit and data[j + length] == data[i + length]:
                    length += 1
                best_len, best_dist = length, i - j
        if best_len >= 3:
            d = best_dist - 1
            put(0, 1)
            put(d & 0x7F, 7)
            code(d >> 7, 6)
            l = best_len - 3
            if l >= 63:
                code(63, 6)
                put(l - 63, 8)
            else:
                code(l, 6)
            i += best_len
        else:
            put(1, 1)
            code(data[i], 8)
            i += 1
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_zip(path, name, data, method, flags, packed):
    crc = zlib.crc32(data) & 0xFFFFFFFF
    nm = name.encode()
    local = b'PK\x03\x04' + struct.pack('<HHHHHIIIHH', 10, flags, method, 0, 0x2021, crc,
                                          len(packed), len(data), len(nm), 0) + nm
    central = b'PK\x01\x02' + struct.pack('<HHHHHHIIIHHHHHII', 10, 10, flags, method, 0,
                                            0x2021, crc, len(packed), len(data), len(nm), 0,
                                            0, 0, 0, 0, 0) + nm
    end = b'PK\x05\x06' + struct.pack('<HHHHIIH', 0, 0, 1, 1, len(central),
                                      len(local) + len(packed), 0)
    with open(path, 'wb') as f:
        f.write(local + packed + central + end)


def main():
    source, out_dir = sys.argv[1], sys.argv[2]
    data = open(source, 'rb').read()
    write_zip(out_dir + '/big-shrink.zip', 'BIG.TXT', data, 1, 0, shrink(data))
    write_zip(out_dir + '/big-implode.zip', 'BIG.TXT', data, 6, 0x0006, implode(data))


main()
