#!/usr/bin/python3
"""Reads .xls files back for the writer's tests and prints one JSON object.

  xls_read.py cells FILE...  every sheet's name and non-empty cells, by xlrd
  xls_read.py ole FILE...    the compound file as olefile sees it, strictly

Cells are [row, column, kind, value] with kind "text", "number" or "error"
(value: the error code).
"""
import hashlib
import json
import sys


def cells(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheets = []
    for sheet in book.sheets():
        found = []
        for row in range(sheet.nrows):
            for col in range(sheet.ncols):
                cell = sheet.cell(row, col)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    found.append([row, col, "text", cell.value])
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    found.append([row, col, "number", cell.value])
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    found.append([row, col, "error", cell.value])
                elif cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    found.append([row, col, "other", repr(cell.value)])
        sheets.append({"name": sheet.name, "cells": found})
    return {"sheets": sheets}


def ole(path):
    import olefile
    # Any defect, even one olefile would let pass, is an error here.
    with olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT) as f:
        data = f.openstream("Workbook").read()
        return {
            "streams": ["/".join(entry) for entry in f.listdir()],
            "size": f.get_size("Workbook"),
            "read": len(data),
            "sha256": hashlib.sha256(data).hexdigest(),
            "mini_cutoff": f.minisectorcutoff,
            "sector_size": f.sectorsize,
            "fat_sectors": f.num_fat_sectors,
            "difat_sectors": f.num_difat_sectors,
        }


def main():
    mode, paths = sys.argv[1], sys.argv[2:]
    reader = {"cells": cells, "ole": ole}[mode]
    result = {}
    for path in paths:
        try:
            result[path] = reader(path)
        except Exception as error:  # reported per file, the test names it
            result[path] = {"error": "%s: %s" % (type(error).__name__, error)}
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
