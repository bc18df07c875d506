"""Writes the cells of a dump (bench/support/cell_dump.h) as an .xls workbook with xlwt.

usage: xlwt_cells.py DUMP OUTPUT
Marks on standard output when it starts and ends loading the dump, and when the file is
written, on the clock the benchmark reads (CLOCK_MONOTONIC).
"""
import sys
import time

import xlwt


def mark(name):
    print("mark %s %d" % (name, time.clock_gettime_ns(time.CLOCK_MONOTONIC)), flush=True)


def unescape(text):
    if "\\" not in text:
        return text
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def main():
    dump, output = sys.argv[1], sys.argv[2]
    mark("load")
    sheets = []
    with open(dump, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t", 3)
            if parts[0] == "S":
                sheets.append((unescape(parts[1]), []))
                continue
            kind, row, column = parts[0], parts[1], parts[2]
            value = parts[3] if len(parts) > 3 else None
            if kind == "n":
                value = float(value)
            elif kind == "s":
                value = unescape(value)
            elif kind == "b":
                value = value == "1"
            elif kind == "z":
                value = None  # xlwt writes None as a blank cell
            else:
                value = unescape(value)
            sheets[-1][1].append((kind, int(row), int(column), value))
    mark("loaded")
    book = xlwt.Workbook(encoding="utf-8")
    for name, cells in sheets:
        sheet = book.add_sheet(name, cell_overwrite_ok=True)
        write = sheet.write
        for kind, row, column, value in cells:
            write(row, column, xlwt.Formula(value) if kind == "f" else value)
    book.save(output)
    mark("written")


main()
