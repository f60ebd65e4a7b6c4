#!/usr/bin/python3
"""append_payload.py <program> [<archive>]: appends the archive (none: an
empty one) to the linked installer, then a 64-byte trailer: the archive's
MD5 as 32 hexadecimal digits, its length as 16, and the mark below. The
installer reads the trailer from the end of its own file, so a file cut
anywhere after its code is told before a byte of the payload is used.
The program is rewritten under a temporary name and renamed into place."""

import hashlib
import os
import sys

MARK = b"BRELO-PAYLOAD-1\n"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    program = sys.argv[1]
    payload = b""
    if len(sys.argv) == 3:
        with open(sys.argv[2], "rb") as archive:
            payload = archive.read()
    with open(program, "rb") as linked:
        code = linked.read()
    if code.endswith(MARK):
        sys.exit(f"append_payload.py: {program} already carries a payload")
    trailer = hashlib.md5(payload).hexdigest().encode() + b"%016x" % len(payload) + MARK
    temporary = program + ".payload-tmp"
    with open(temporary, "wb") as out:
        out.write(code + payload + trailer)
    os.chmod(temporary, os.stat(program).st_mode & 0o7777)
    os.replace(temporary, program)


main()
