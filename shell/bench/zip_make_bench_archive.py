#!/usr/bin/python3
"""Writes the unpacking benchmark's archive: 2,000 files in 200 folders, about
50 MB as an archive (incompressible media-like files and deflated text), the
same bytes on every run.

usage: zip_make_bench_archive.py OUT.zip
"""
import random
import sys
import zipfile

WORDS = ("the", "cat", "reads", "a", "book", "under", "green", "tree", "lesson", "unit",
         "listen", "and", "repeat", "teacher", "student", "homework", "answer", "card",
         "morning", "school", "playground", "friend", "apple", "river", "quickly")


def text_file(rng, size):
    words = []
    length = 0
    while length < size:
        word = rng.choice(WORDS)
        words.append(word)
        length += len(word) + 1
    return (" ".join(words)[:size]).encode()


def main():
    rng = random.Random(20240501)
    with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as zf:
        for index in range(2000):
            name = "unit%02d/lesson%02d/item%04d" % (index // 100, index // 10 % 10, index)
            if index % 5 < 3:
                zf.writestr(name + ".mp3", rng.randbytes(rng.randint(26000, 47000)))
            else:
                zf.writestr(name + ".txt", text_file(rng, rng.randint(30000, 50000)))


if __name__ == "__main__":
    main()
