#!/usr/bin/python3
"""zip_tree.py <folder> <archive>: packs a folder into a ZIP archive the
installer unpacks: names relative to the folder, "/" separated, folders as
their own entries (so empty ones survive), Unix permission bits kept, in
sorted order with one fixed time, so the same tree always gives the same
bytes. Links and special files are refused: the installer writes neither.
The archive is written under a temporary name and renamed into place."""

import os
import stat
import sys
import zipfile

FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def entries(folder):
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in dirs + sorted(files):
            path = os.path.join(root, name)
            info = os.lstat(path)
            if not (stat.S_ISDIR(info.st_mode) or stat.S_ISREG(info.st_mode)):
                raise ValueError(f"{path}: neither a file nor a folder")
            yield os.path.relpath(path, folder).replace(os.sep, "/"), path, info


def main(argv):
    if len(argv) != 3:
        print("usage: zip_tree.py <folder> <archive>", file=sys.stderr)
        return 2
    folder, archive = argv[1], argv[2]
    if not os.path.isdir(folder):
        print(f"zip_tree.py: {folder} is not a folder", file=sys.stderr)
        return 1
    temporary = archive + ".part"
    try:
        with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as out:
            for name, path, info in sorted(entries(folder)):
                # Only the permission bits: no setuid, setgid or sticky bit.
                mode = stat.S_IMODE(info.st_mode) & 0o777
                if stat.S_ISDIR(info.st_mode):
                    entry = zipfile.ZipInfo(name + "/", FIXED_TIME)
                    entry.external_attr = ((stat.S_IFDIR | mode) << 16) | 0x10
                    entry.create_system = 3
                    out.writestr(entry, b"")
                else:
                    entry = zipfile.ZipInfo(name, FIXED_TIME)
                    entry.external_attr = (stat.S_IFREG | mode) << 16
                    entry.create_system = 3
                    entry.compress_type = zipfile.ZIP_DEFLATED
                    with open(path, "rb") as source:
                        out.writestr(entry, source.read())
        os.replace(temporary, archive)
    except (OSError, ValueError) as error:
        print(f"zip_tree.py: {error}", file=sys.stderr)
        if os.path.exists(temporary):
            os.remove(temporary)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
