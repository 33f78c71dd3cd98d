#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# What a PNG holds, decoded with Python's own zlib (no code of ours): its
# size, its text chunks in order and a digest of its pixels as RGB, one
# JSON line per file. Every chunk's checksum is checked.
#   pngsummary.py FILE...
import hashlib
import json
import struct
import sys
import zlib


def summary(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path}: not a PNG')
    at, chunks = 8, []
    while at < len(data):
        (n,) = struct.unpack('>I', data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        (crc,) = struct.unpack('>I', data[at + 8 + n:at + 12 + n])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f'{path}: {kind!r} has a bad checksum')
        chunks.append((kind.decode('latin-1'), body))
        at += 12 + n
    header = dict(chunks)['IHDR']
    width, height, depth, colour = struct.unpack('>IIBB', header[:10])
    if (depth, colour) != (8, 3):
        raise ValueError(f'{path}: not 8-bit indexed')
    palette = dict(chunks)['PLTE']
    raw = zlib.decompress(b''.join(b for k, b in chunks if k == 'IDAT'))
    stride, prev, rgb = width + 1, bytearray(width), bytearray()
    for y in range(height):
        f, row = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for i in range(width):
            a = row[i - 1] if i else 0
            b, c = prev[i], prev[i - 1] if i else 0
            if f == 1: row[i] = (row[i] + a) & 255
            elif f == 2: row[i] = (row[i] + b) & 255
            elif f == 3: row[i] = (row[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for v in row:
            rgb += palette[3 * v:3 * v + 3]
        prev = row
    text = [body.decode('latin-1').split('\0', 1) for k, body in chunks if k == 'tEXt']
    return {'width': width, 'height': height, 'text': text, 'rgb': hashlib.sha256(rgb).hexdigest()}


for f in sys.argv[1:]:
    print(json.dumps(summary(f)))
