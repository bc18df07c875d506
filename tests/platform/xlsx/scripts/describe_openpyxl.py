# Prints what openpyxl and pandas read from an .xlsx file, one fact per line, for the tests.
import sys
import openpyxl
import pandas

path = sys.argv[1]
book = openpyxl.load_workbook(path)
values = openpyxl.load_workbook(path, data_only=True)
print("sheets", "|".join(book.sheetnames))
for ws, wv in zip(book.worksheets, values.worksheets):
    print("state", ws.title, ws.sheet_state)
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            v = wv[c.coordinate].value
            print("cell", ws.title, c.coordinate, repr(c.value), repr(v))
            f = c.font
            if f.b or f.i or c.fill.fill_type or c.number_format != "General":
                print("style", ws.title, c.coordinate, "bold" if f.b else "-", "italic" if f.i else "-",
                      c.fill.fill_type or "-", c.number_format, f.name, f.sz)
    for rng in ws.merged_cells.ranges:
        print("merged", ws.title, str(rng))
    for key, dim in sorted(ws.column_dimensions.items()):
        if dim.width:
            print("width", ws.title, key, round(dim.width, 4), "hidden" if dim.hidden else "-")
    for key, dim in sorted(ws.row_dimensions.items()):
        if dim.height or dim.hidden:
            print("height", ws.title, key, dim.height, "hidden" if dim.hidden else "-")
    print("freeze", ws.title, ws.freeze_panes)
    ps = ws.page_setup
    print("page", ws.title, ps.orientation, ps.paperSize, ws.sheet_properties.pageSetUpPr.fitToPage if ws.sheet_properties.pageSetUpPr else None,
          ps.fitToWidth, ps.fitToHeight, ps.scale)
    m = ws.page_margins
    print("margins", ws.title, m.left, m.right, m.top, m.bottom, m.header, m.footer)
    print("header", ws.title, ws.oddHeader.center.text, ws.oddFooter.left.text)
    print("breaks", ws.title, [b.id for b in ws.row_breaks.brk], [b.id for b in ws.col_breaks.brk])
    print("print_area", ws.title, ws.print_area)
    print("print_titles", ws.title, ws.print_title_rows)
for name in book.defined_names.definedName:
    print("name", name.name, name.attr_text)
frames = pandas.read_excel(path, sheet_name=None, header=None)
for title, frame in frames.items():
    print("pandas", title, frame.shape[0], frame.shape[1], "|".join(str(x) for x in frame.iloc[:, 1].tolist()) if frame.shape[1] > 1 else "")
