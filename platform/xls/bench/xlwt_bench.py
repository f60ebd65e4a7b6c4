#!/usr/bin/python3
"""The comparison side of xls_bench.

  xlwt_bench.py write VALUES.tsv OUT.xls   the same sheet through xlwt;
                                           prints "seconds base_kb peak_kb"
  xlwt_bench.py same A.xls B.xls           xlrd reads both; prints "equal" or
                                           the first difference

VALUES.tsv holds one row a line: five texts, then "i:" integers and "d:"
doubles, separated by tabs.
"""
import sys
import time


def peak_kb():
    """VmHWM: the peak resident memory of this process image."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def read_values(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            row = []
            for field in line.rstrip("\n").split("\t"):
                if field.startswith("i:"):
                    row.append(int(field[2:]))
                elif field.startswith("d:"):
                    row.append(float(field[2:]))
                else:
                    row.append(field[2:])
            rows.append(row)
    return rows


def write(values_path, out_path):
    import xlwt
    rows = read_values(values_path)
    base_kb = peak_kb()
    start = time.perf_counter()
    book = xlwt.Workbook()
    sheet = book.add_sheet("bench")
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            sheet.write(r, c, value)
    book.save(out_path)
    seconds = time.perf_counter() - start
    print("%.6f %d %d" % (seconds, base_kb, peak_kb()))


def same(a_path, b_path):
    import xlrd
    a = xlrd.open_workbook(a_path).sheet_by_index(0)
    b = xlrd.open_workbook(b_path).sheet_by_index(0)
    if (a.nrows, a.ncols) != (b.nrows, b.ncols):
        print("sizes %r %r" % ((a.nrows, a.ncols), (b.nrows, b.ncols)))
        return
    for r in range(a.nrows):
        for c in range(a.ncols):
            x, y = a.cell(r, c), b.cell(r, c)
            if x.ctype != y.ctype or x.value != y.value:
                print("cell %d,%d: %r %r" % (r, c, x, y))
                return
    print("equal")


if __name__ == "__main__":
    {"write": write, "same": same}[sys.argv[1]](*sys.argv[2:])
