"""Prints every cell of every sheet of an .xlsx as openpyxl reads its saved values
(data_only), in the form of xlrd_values.py: sheet index, row, column, xlrd's type number
(1 text as JSON, 2 number, 4 logical, 5 error code) and value; then pandas' shape of each sheet."""
import json
import sys
import openpyxl
import pandas

ERRORS = {"#NULL!": 0, "#DIV/0!": 7, "#VALUE!": 15, "#REF!": 23, "#NAME?": 29, "#NUM!": 36, "#N/A": 42}
book = openpyxl.load_workbook(sys.argv[1], data_only=True)
for index, sheet in enumerate(book.worksheets):
    for row in sheet.iter_rows():
        for cell in row:
            v = cell.value
            if v is None:
                continue
            if isinstance(v, bool):
                kind, text = 4, "1" if v else "0"
            elif isinstance(v, (int, float)):
                kind, text = 2, repr(float(v))
            elif hasattr(v, "year"):
                kind, text = 2, repr(float(openpyxl.utils.datetime.to_excel(v)))
            elif isinstance(v, str) and v in ERRORS:
                kind, text = 5, str(ERRORS[v])
            else:
                kind, text = 1, json.dumps(str(v), ensure_ascii=False)
            print(index, cell.row - 1, cell.column - 1, kind, text, sep="\t")
for title, frame in pandas.read_excel(sys.argv[1], sheet_name=None, header=None).items():
    print("pandas", title, frame.shape[0], frame.shape[1], sep="\t")
