#!/usr/bin/python3
"""Makes ZIP archives for the archive reader's tests from a JSON recipe.

usage: zip_fixture.py RECIPE.json OUT.zip

RECIPE: {"entries": [ENTRY...], "prefix_hex": "", "comment": "", "trailing": 0,
         "streamed": false, "corrupt": [CHANGE...]}
ENTRY: {"name": "a/b.txt", "name_hex": optional raw name bytes,
        "encoding": "utf8" | "gbk", "utf8_flag": optional bool,
        "data_hex": "", "repeat": 1, "method": "deflated" | "stored",
        "mode": optional Unix st_mode (file type included), "dir": false,
        "date_time": [1980, 1, 1, 0, 0, 0]}
CHANGE: {"kind": "crc" | "uncomp_size" | "comp_size" | "flip_data" |
         "local_name" | "truncate", "entry": i, "value": n}
"""
import io
import json
import struct
import sys
import zipfile

UTF8_FLAG = 0x800


class NamedInfo(zipfile.ZipInfo):
    """A ZipInfo whose stored name bytes and UTF-8 flag the test chooses."""

    raw_name = None
    utf8_flag = None

    def _encodeFilenameFlags(self):
        flags = self.flag_bits
        if self.utf8_flag is not None:
            flags = (flags | UTF8_FLAG) if self.utf8_flag else (flags & ~UTF8_FLAG)
        return self.raw_name, flags


class Unseekable(io.RawIOBase):
    """An output without seek or tell, so entries get data descriptors."""

    def __init__(self):
        self.out = io.BytesIO()

    def writable(self):
        return True

    def write(self, b):
        return self.out.write(b)


def make_info(entry):
    name = entry["name"]
    info = NamedInfo(name, tuple(entry.get("date_time", (2020, 5, 17, 10, 30, 44))))
    if "name_hex" in entry:
        info.raw_name = bytes.fromhex(entry["name_hex"])
    elif entry.get("encoding") == "gbk":
        info.raw_name = name.encode("gbk")
        info.utf8_flag = False
    else:
        info.raw_name = name.encode("utf-8")
        info.utf8_flag = any(ord(c) > 127 for c in name)
    if "utf8_flag" in entry:
        info.utf8_flag = entry["utf8_flag"]
    info.create_system = 3
    if entry.get("dir"):
        info.external_attr = ((entry.get("mode", 0o40755)) << 16) | 0x10
        info.compress_type = zipfile.ZIP_STORED
    else:
        info.external_attr = entry.get("mode", 0o100644) << 16
        info.compress_type = (zipfile.ZIP_STORED if entry.get("method") == "stored"
                              else zipfile.ZIP_DEFLATED)
    return info


def write_archive(recipe):
    sink = Unseekable() if recipe.get("streamed") else io.BytesIO()
    with zipfile.ZipFile(sink, "w") as zf:
        for entry in recipe["entries"]:
            data = bytes.fromhex(entry.get("data_hex", "")) * entry.get("repeat", 1)
            zf.writestr(make_info(entry), data)
        if recipe.get("comment"):
            zf.comment = recipe["comment"].encode()
    out = sink.out if isinstance(sink, Unseekable) else sink
    return bytearray(out.getvalue())


def central_entries(buf):
    """(central entry offset, local header offset) of every entry, in order."""
    end = buf.rindex(b"PK\x05\x06")
    count, _size, offset = struct.unpack_from("<HII", buf, end + 10)
    found = []
    for _ in range(count):
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", buf, offset + 28)
        local = struct.unpack_from("<I", buf, offset + 42)[0]
        found.append((offset, local))
        offset += 46 + name_len + extra_len + comment_len
    return found


def patch_both(buf, central, local, central_field, local_field, value):
    struct.pack_into("<I", buf, central + central_field, value)
    struct.pack_into("<I", buf, local + local_field, value)


def apply_change(buf, change):
    kind = change["kind"]
    if kind == "truncate":
        return buf[:change["value"]]
    central, local = central_entries(buf)[change["entry"]]
    if kind == "crc":
        crc = struct.unpack_from("<I", buf, central + 16)[0]
        patch_both(buf, central, local, 16, 14, crc ^ 0x5A5A5A5A)
    elif kind == "uncomp_size":
        patch_both(buf, central, local, 24, 22, change["value"])
    elif kind == "comp_size":
        patch_both(buf, central, local, 20, 18, change["value"])
    elif kind == "flip_data":
        name_len, extra_len = struct.unpack_from("<HH", buf, local + 26)
        buf[local + 30 + name_len + extra_len + change.get("value", 0)] ^= 0xFF
    elif kind == "local_name":
        buf[local + 30] ^= 0x01
    else:
        raise SystemExit("unknown change " + kind)
    return buf


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        recipe = json.load(f)
    buf = write_archive(recipe)
    for change in recipe.get("corrupt", []):
        buf = apply_change(buf, change)
    buf = bytes.fromhex(recipe.get("prefix_hex", "")) + bytes(buf) + b"\x00" * recipe.get("trailing", 0)
    with open(sys.argv[2], "wb") as f:
        f.write(buf)


if __name__ == "__main__":
    main()
