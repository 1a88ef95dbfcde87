#!/usr/bin/env python3
"""A plain merge to compare trackmint-cli merge with: every pack read whole
into memory, the merged pack built in memory and written in one go to a
temporary file that is renamed over the output (no fsync).

    bench/inmemory_merge.py OUTPUT PACK...
"""
import os
import struct
import sys


def tracks(data):
    levels, at = [], 0
    for _ in range(3):
        (count,) = struct.unpack_from(">i", data, at) if at + 4 <= len(data) else (0,)
        at += 4
        entries = []
        for _ in range(max(count, 0)):
            (offset,) = struct.unpack_from(">i", data, at)
            end = data.index(b"\0", at + 4)
            entries.append((offset, data[at + 4:end]))
            at = end + 1
        levels.append(entries)
    offsets = [offset for entries in levels for offset, _ in entries] + [len(data)]
    blocks, i = [], 0
    for entries in levels:
        blocks.append([(name, data[offsets[i + n]:offsets[i + n + 1]]) for n, (_, name) in enumerate(entries)])
        i += len(entries)
    return blocks


def main(output, packs):
    merged = [[], [], []]
    for path in packs:
        with open(path, "rb") as pack:
            for level, blocks in enumerate(tracks(pack.read())):
                merged[level] += blocks
    offset = 12 + sum(5 + len(name) for level in merged for name, _ in level)
    header, body = [], []
    for level in merged:
        header.append(struct.pack(">i", len(level)))
        for name, block in level:
            header.append(struct.pack(">i", offset) + name + b"\0")
            body.append(block)
            offset += len(block)
    temporary = output + ".tmp"
    with open(temporary, "wb") as out:
        out.write(b"".join(header + body))
    os.replace(temporary, output)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
