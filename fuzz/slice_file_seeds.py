#!/usr/bin/env python3
"""Seed files for the slice-file fuzz targets, made from the formats' descriptions:
(the import by format code takes the other folders' seeds behind their code byte)
SLI, SLC, binary CLI (long and short), SCDB (an index and its layer file), KBL, ZUV/SLM layer files, ZUV build profiles and CLS
files of versions 1 to 5 (version 5 also with side files after "@@SIDE@@").
They are kept in fuzz/corpus; `python3 fuzz/slice_file_seeds.py fuzz/corpus` makes them again."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus"


def put(folder, name, data):
    os.makedirs(os.path.join(out, folder), exist_ok=True)
    with open(os.path.join(out, folder, name), "wb") as f:
        f.write(data)


def u16(*v): return struct.pack("<%dH" % len(v), *v)
def u32(*v): return struct.pack("<%dI" % len(v), *v)
def i32(*v): return struct.pack("<%di" % len(v), *v)
def f32(*v): return struct.pack("<%df" % len(v), *v)


marker = bytes([1, 2, 1, 2, 3, 4, 127])
sli = b"!SLICE= -VER 3.822 -RES 100 -HX 5 -HY 5 -ZS 10 -SLA 250\r\n\x1a" + marker
sli += b"\0" + u16(5) + b"\x01" + u16(16) + u16(0, 0, 10, 0, 10, 0, 10, 10, 10, 10, 0, 10, 0, 10, 0, 0)
sli += b"\x02" + u16(4) + u16(1, 2, 3, 4) + b"\0" + u16(6)
put("sli", "seed1.sli", sli)

slc = b"-SLCVER 2.0 -UNIT MM -TYPE PART\r\n\x1a" + bytes(256) + b"\x01" + f32(0, 0.1, 0.1, 0.1)
slc += f32(0.5) + u32(2) + u32(5, 0) + f32(0, 0, 1, 0, 1, 1, 0, 1, 0, 0) + u32(2, 0) + f32(0, 0, 2, 2)
slc += f32(0.6) + u32(0xFFFFFFFF)
put("slc", "seed1.slc", slc)

cli = b"$$HEADERSTART\n$$BINARY\n$$UNITS/0.01\n$$VERSION/200\n$$LAYERS/2\n$$HEADEREND"
cli_short = cli + u16(128, 50) + u16(129, 1, 2, 3, 0, 0, 1000, 0, 1000, 1000) + u16(131, 1, 1, 0, 0, 5, 5)
cli_long = cli + u16(127) + f32(0.5) + u16(130) + i32(1, 0, 4) + f32(0, 0, 1, 0, 1, 1, 0, 0)
cli_long += u16(132) + i32(2, 1) + f32(0, 0, 3, 3) + u16(127) + f32(0.6)
put("cli", "seed1.cli", cli_short)
put("cli", "seed2.cli", cli_long)
# Lower-case keywords, long hatches of every label, an open polyline and a skipped direction.
cli_lower = b"$$headerstart\n$$binary\n$$units/0.005\n$$version/200\n$$headerend"
cli_lower += u16(127) + f32(0.1) + u16(130) + i32(1, 2, 3) + f32(0, 0, 1, 0, 2, 0)
cli_lower += u16(129, 1, 7, 2, 0, 0, 5, 5) + u16(132) + i32(2, 1) + f32(0, 0, 1, 1)
cli_lower += u16(132) + i32(3, 1) + f32(0, 0, 2, 2) + u16(128, 40) + u16(131, 1, 1, 0, 0, 9, 9)
put("cli", "seed3.cli", cli_lower)

kbl = (b'<Header type="Kerbel Buildfile" version="1.0">\r\n<Layers>1</Layers>\r\n<Zunit>10000</Zunit>\r\n'
       b'<LayerThickness>300</LayerThickness>\r\n<Part name="a" id="2"></Part>\r\n</Header>\r\n')
group = u16(7) + u32(4) + f32(500) + u16(3) + u32(24) + f32(0, 0, 1, 0, 1, 1)
hatch = u16(5) + u32(16) + f32(0, 0, 2, 2)
body = u16(12) + u32(4) + i32(1000) + u16(2) + u32(len(group) - 6) + group + u16(4) + u32(16) + hatch
kbl += u16(1) + u32(len(body)) + body
put("kbl", "seed1.kbl", kbl)


def packed(v):
    follow = 0
    while follow < 7 and (v >> (8 * follow)) > 0x1F:
        follow += 1
    return bytes([(follow << 5) | ((v >> (8 * follow)) & 0x1F)]) + bytes(
        (v >> (8 * i)) & 0xFF for i in range(follow - 1, -1, -1))


def rec(t, payload): return packed(t) + packed(len(payload)) + payload


def layer_file(ident):
    scan = rec(13, rec(14, packed(1)) + rec(15, f32(100)) + rec(16, f32(200)) + rec(25, packed(5)))
    sets = rec(5, rec(6, packed(1)) + rec(7, b"set") + scan)
    content = rec(2, ident) + rec(3, packed(1) + packed(0)) + rec(27, packed(10000)) + sets
    field = len(content) + 2
    content += b"\x04\x08" + bytes(8)
    head = packed(1) + packed(len(content))
    data = bytearray(head + content)
    layer_pos = len(data)
    ref = rec(18, packed(1) + packed(1))
    data += rec(10, rec(11, ref + rec(19, f32(0, 0, 1, 0, 1, 1, 0, 0))) + rec(12, ref + rec(20, f32(0, 0, 1, 1))))
    index = len(data)
    data += rec(8, rec(9, rec(23, packed(layer_pos)) + rec(24, packed(1500))))
    at = len(head) + field
    data[at] = 0xE0 | ((index >> 56) & 0x1F)
    for i in range(7):
        data[at + 1 + i] = (index >> (8 * (6 - i))) & 0xFF
    return bytes(data)


put("zuv", "seed1.slm", layer_file(b"SLM-Layerfile\0"))
put("zuvimport", "seed1.zuv", layer_file(b"ZUV-Layerfile\0"))
put("zuvprofile", "seed1.xml",
    b"<P><ZUVSlicer><DefaultProfile>a</DefaultProfile><SliceThickness>0.1</SliceThickness><ZUVComplexProfiles>"
    b"<ZUVComplexProfile><PartProfile><ID>a</ID><VolumeParameters><Enabled>true</Enabled><StripeParameters>"
    b"<HatchParameters><NumPasses>2</NumPasses></HatchParameters></StripeParameters></VolumeParameters>"
    b"</PartProfile><SupportProfile><ID>s</ID></SupportProfile></ZUVComplexProfile></ZUVComplexProfiles>"
    b"</ZUVSlicer></P>")


def cls_tag(version, v5, old=b""):
    return v5 if version >= 5 else old


def cls_contour(version, xy, outer=1, attributes=(1, 1, 1, 8)):
    out = cls_tag(version, b"CONTOUR")
    if version >= 5:
        out += i32(*attributes)
    if version >= 4:
        out += bytes([outer])
    out += i32(len(xy) // 2) + i32(*xy)
    return out + cls_tag(version, b"EO_CONTOUR")


def cls_border(version, contours):
    out = cls_tag(version, b"BORDER", b"NEW_BORDER") + i32(len(contours))
    for c in contours:
        out += cls_contour(version, c)
    return out + cls_tag(version, b"EO_BORDER")


def cls_island(version, xy):
    return (cls_tag(version, b"ISLAND", b"NEW_ISLAND") + i32(0, 0, 0, 0) + cls_border(version, [xy])
            + cls_tag(version, b"EO_ISLAND"))


def cls_layer(version, z):
    square = [0, 0, 0, 100, 100, 100, 100, 0]
    out = cls_tag(version, b"LAYER", b"NEW_LAYER") + i32(z)
    if version < 5:
        out += i32(1, 1)
    out += cls_border(version, [square])
    if version >= 2:
        out += cls_border(version, [[10, 10, 10, 90, 90, 90]])
    if version >= 3:
        out += b"INC_OFFSETS" + i32(1) + cls_border(version, [[20, 20, 20, 80, 80, 80]]) + i32(0)
        out += cls_tag(version, b"EO_INC_OFFSETS")
    if version < 5:
        out += b"NEW_QUADRANT" + i32(0, 0, 0, 0)
        if version == 1:
            out += cls_border(version, [[1, 1, 1, 2, 2, 2]]) + cls_border(version, [])
        else:
            out += b"NEW_SKIN" + i32(1) + cls_island(version, [0, 0, 9, 0, 9, 9]) + b"NEW_CORE" + i32(0)
        if version == 4:
            out += b"SUPPORT" + cls_border(version, [[5, 5, 5, 6, 6, 6]])
        return out
    out += b"SUPPORT" + cls_border(version, [[5, 5, 5, 6, 6, 6]]) + b"EO_SUPPORT"
    out += b"ISLANDS" + i32(1) + cls_island(version, [0, 0, 9, 0, 9, 9]) + b"EO_ISLANDS"
    out += b"DATA_BLOCKS" + i32(2)
    out += b"DATA_BLOCK" + i32(1, 1, 5, 12, 2) + i32(3, 0, 0, 10, 0, 10, 10) + i32(1, 7, 7) + b"EO_DATA_BLOCK"
    out += b"DATA_BLOCK" + i32(1, 0, 8, 0, 2, 1, 2, 3, 4) + b"EO_DATA_BLOCK"
    return out + b"EO_DATA_BLOCKS" + b"EO_LAYER"


def cls_header(version):
    text = (b"DIVAZOZ Odire Slice File version %04d;" % version).ljust(256, b"\0")
    out = cls_tag(version, b"CLS") + cls_tag(version, b"HEADER") + text
    if version >= 4:
        out += bytes(256)
    return out


def cls5(main_layers, side_files, table):
    """main_layers: heights in the main file; side_files: lists of heights per side file;
    table: (file index, layer number within its file) in read order."""
    head = cls_header(5)
    sets = b"PARSETS" + i32(1) + b"PARSET" + i32(0, 2) + i32(0) + struct.pack(">i", 150)
    sets += i32(1) + struct.pack(">i", 700) + b"EO_PARSET" + b"EO_PARSETS"
    body = b"LAYERS" + i32(len(table))
    start = len(head) + 8 + len(b"EO_HEADER") + len(sets)
    offsets = {-1: []}
    for z in main_layers:
        offsets[-1].append(start + len(body))
        body += cls_layer(5, z)
    sides = []
    for n, heights in enumerate(side_files, 1):
        data, offsets[n] = b"", []
        for z in heights:
            offsets[n].append(len(data))
            data += cls_layer(5, z)
        sides.append(data)
    body += b"EO_LAYERS"
    footer_at = start + len(body)
    body += b"FOOTER" + b"FILE_EXTENSION_TABLE" + i32(len(side_files))
    for n in range(1, len(side_files) + 1):
        name = b"side%d.cls" % n
        body += b"FILE_INFO" + i32(n, len(name)) + name + b"EO_FILE_INFO"
    body += b"EO_FILE_EXTENSION_TABLE" + b"LAYER_TABLE" + i32(len(table))
    for index, k in table:
        body += i32(index, 0, offsets[index][k])
    body += b"EO_LAYER_TABLE" + b"EO_FOOTER" + b"EO_CLS"
    main = head + i32(0, footer_at) + b"EO_HEADER" + sets + body
    return b"@@SIDE@@".join([main] + sides)


for v in (1, 2, 3, 4):
    put("cls", "seed%d.cls" % v, cls_header(v) + cls_layer(v, 10) + cls_layer(v, 20))
put("cls", "seed5.cls", cls5([10, 20], [], [(-1, 0), (-1, 1)]))
put("cls", "seed6.cls", cls5([10], [[20, 30], [40]], [(-1, 0), (1, 0), (1, 1), (2, 0)]))



# SCDB: an index file naming its layer file, which follows after "@@SIDE@@" (big-endian
# 1024-byte header with the layer's Z at 288, then one record of 32-byte blocks).
def scdb_points(xyz):
    data = b"".join(struct.pack(">3f", *p) for p in xyz)
    blocks = (len(data) + 31) // 32
    head = struct.pack(">3i", 10, blocks, len(data)).ljust(32, b"\0")
    return head + data.ljust(blocks * 32, b"\0")


def scdb_layer(z, subrecords):
    header = bytearray(1024)
    header[288:296] = struct.pack(">d", z)
    body = b"".join(subrecords)
    blocks = 2 + len(body) // 32
    record = struct.pack(">2i", 10, blocks).ljust(32, b"\0") + body
    return bytes(header) + record + struct.pack(">i", -1).ljust(32, b"\0")


square = [(0, 0, 1), (10, 0, 1), (10, 10, 1), (0, 10, 1), (0, 0, 1)]
run = [(2, 2, 1), (8, 2, 1), (8, 8, 1)]
skipped = struct.pack(">i", 11).ljust(64, b"\0")
index = b"SCDB index\n$m 0 0 10 10 1 0.1 layer.001\n"
put("scdb", "seed1.scdb", index + b"@@SIDE@@" + scdb_layer(1.0, [scdb_points(square), scdb_points(run)]))
put("scdb", "seed2.scdb", index + b"@@SIDE@@" + scdb_layer(2.5, [skipped, scdb_points(square[:2])]))

# The import by format code: each folder's seeds behind the byte of a code that reads them.
for folder, code in (("cli", 0), ("cli", 35), ("sli", 3), ("slc", 4), ("ssl", 5), ("fs", 6), ("cls", 16),
                     ("zuvimport", 42), ("slc", 15), ("sli", 33), ("slc", 99)):
    path = os.path.join(out, folder)
    for name in sorted(os.listdir(path)) if os.path.isdir(path) else []:
        with open(os.path.join(path, name), "rb") as f:
            put("sliceimport", "%d-%s" % (code, name), bytes([code]) + f.read())
