#!/usr/bin/env python3
"""Writes small seed corpora for the fuzz targets into DIR/<Target>/ (default build-fuzz/seeds).

Seeds only give the fuzzer a start inside each format: real answers, a PE image with a
version resource, ELF images with a package note in both classes and byte orders, whole
and partial records, tiny PNG, BMP and GIF pictures (a JPEG seed is left to the fuzzer).
"""
import os
import struct
import sys
import zlib


def put(buf, offset, value, size, big=False):
    if len(buf) < offset + size:
        buf.extend(b"\0" * (offset + size - len(buf)))
    buf[offset:offset + size] = value.to_bytes(size, "big" if big else "little")


def put_bytes(buf, offset, data):
    if len(buf) < offset + len(data):
        buf.extend(b"\0" * (offset + len(data) - len(buf)))
    buf[offset:offset + len(data)] = data


def pe(pe32_plus):
    b = bytearray()
    put_bytes(b, 0, b"MZ")
    put(b, 0x3C, 0x80, 4)
    put_bytes(b, 0x80, b"PE\0\0")
    coff = 0x84
    optional_size = 240 if pe32_plus else 224
    put(b, coff, 0x8664 if pe32_plus else 0x14C, 2)
    put(b, coff + 2, 1, 2)
    put(b, coff + 16, optional_size, 2)
    optional = coff + 20
    put(b, optional, 0x20B if pe32_plus else 0x10B, 2)
    directories = optional + (112 if pe32_plus else 96)
    put(b, directories - 4, 16, 4)
    rva, raw, size = 0x1000, 0x200, 0x100
    put(b, directories + 16, rva, 4)
    put(b, directories + 20, size, 4)
    section = optional + optional_size
    put_bytes(b, section, b".rsrc")
    for at, value in ((8, size), (12, rva), (16, size), (20, raw)):
        put(b, section + at, value, 4)
    r = raw
    put(b, r + 14, 1, 2)                   # one id entry: RT_VERSION
    put(b, r + 16, 16, 4)
    put(b, r + 20, 0x80000000 | 0x28, 4)
    put(b, r + 0x28 + 14, 1, 2)
    put(b, r + 0x28 + 16, 1, 4)
    put(b, r + 0x28 + 20, 0x80000000 | 0x40, 4)
    put(b, r + 0x40 + 14, 1, 2)
    put(b, r + 0x40 + 16, 0x0409, 4)
    put(b, r + 0x40 + 20, 0x58, 4)
    info = 0x68
    put(b, r + 0x58, rva + info, 4)
    put(b, r + 0x58 + 4, 92, 4)
    put(b, r + info, 92, 2)
    put(b, r + info + 2, 52, 2)
    put_bytes(b, r + info + 6, "VS_VERSION_INFO".encode("utf-16-le"))
    fixed = r + info + 40
    for at, value in ((0, 0xFEEF04BD), (4, 0x00010000), (8, 0x00020003), (12, 0x00040005)):
        put(b, fixed + at, value, 4)
    put(b, r + size - 1, 0, 1)
    return bytes(b)


def elf(is64, big):
    b = bytearray()
    put_bytes(b, 0, b"\x7fELF")
    put(b, 4, 2 if is64 else 1, 1)
    put(b, 5, 2 if big else 1, 1)
    put(b, 6, 1, 1)
    header, ph = (64, 56) if is64 else (52, 32)
    note = header + ph
    text = b'{"type":"velmor","version":"1.2.3.4"}'
    desc = text + b"\0"
    desc += b"\0" * (-len(desc) % 4)
    if is64:
        for at, value, size in ((0x20, header, 8), (0x36, ph, 2), (0x38, 1, 2), (header, 4, 4),
                                (header + 8, note, 8), (header + 32, 16 + len(desc), 8), (header + 48, 4, 8)):
            put(b, at, value, size, big)
    else:
        for at, value, size in ((0x1C, header, 4), (0x2A, ph, 2), (0x2C, 1, 2), (header, 4, 4),
                                (header + 4, note, 4), (header + 16, 16 + len(desc), 4), (header + 28, 4, 4)):
            put(b, at, value, size, big)
    put(b, note, 4, 4, big)
    put(b, note + 4, len(text) + 1, 4, big)
    put(b, note + 8, 0xcafe1a7e, 4, big)
    put_bytes(b, note + 12, b"FDO\0")
    put_bytes(b, note + 16, desc)
    return bytes(b)


def record(size, fields):
    b = bytearray(size)
    for at, data in fields:
        put_bytes(b, at, bytes([len(data)]) + data)
    return bytes(b)


JSON = [
    b'{"status":"0","error":"","data":{"ui_id":"42","ui_nickname":"\\u5c0f\\u660e","ui_sign":{}}}',
    b'{"status":1,"error":"-1"}',
    b'{"status":0,"data":[{"mi_id":1700000000123,"mi_content":"[NO]\\ud83d\\ude00"},{"a":[true,false,null,-0.5e+3]}]}',
    b'[[[[[]]]],{"":""}]',
]


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\xff\0\0" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bmp(width, height):
    row = b"\0\0\xff" * width
    row += b"\0" * (-len(row) % 4)
    pixels = row * height
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels)


def gif(frames):
    """A 2x2 GIF with one frame per colour index; more than one frame makes an animation."""
    out = b"GIF89a" + struct.pack("<HHBBB", 2, 2, 0x80, 0, 0) + b"\xff\0\0\0\0\xff"
    if frames > 1:
        out += b"!\xff\x0bNETSCAPE2.0\x03\x01\0\0\0"
    for index in range(frames):
        out += b"!\xf9\x04\0\x0a\0\0\0"
        # LZW, minimum code size 2: clear (4), four pixels of the index, end (5), 3-bit codes.
        codes = [4] + [index] * 4 + [5]
        bits, value = 0, 0
        data = bytearray()
        for i, code in enumerate(codes):
            value |= code << bits
            bits += 3
            while bits >= 8:
                data.append(value & 0xFF)
                value >>= 8
                bits -= 8
        if bits:
            data.append(value)
        out += b"," + struct.pack("<HHHHB", 0, 0, 2, 2, 0) + b"\x02" + bytes([len(data)]) + bytes(data) + b"\0"
    return out + b";"


def pictures():
    """Tiny pictures, and headers that declare a huge picture in a few bytes."""
    huge_png = png(1, 1).replace(struct.pack(">II", 1, 1), struct.pack(">II", 30000, 30000), 1)
    return [png(3, 2), bmp(3, 2), gif(1), gif(2), huge_png]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "build-fuzz/seeds"
    seeds = {
        "JsonReaderFuzz": JSON,
        "ExeVersionFuzz": [pe(False), pe(True)] + [elf(a, b) for a in (False, True) for b in (False, True)],
        "ConfigRecordsFuzz": [record(82, [(2, "小明".encode("gbk")), (53, b"\x01\x02\x03")]),
                              record(102, [(0, b"xiaoming@velmor.local"), (51, b"xiaoming")]) * 2 + b"tail"],
        "PictureDecodeFuzz": pictures(),
    }
    for target, items in seeds.items():
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        for i, data in enumerate(items):
            with open(os.path.join(folder, "seed%d" % i), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
