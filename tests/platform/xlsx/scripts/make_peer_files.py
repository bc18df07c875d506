# Writes the same small workbook with openpyxl and with xlsxwriter into the folder given.
import sys
import os
import openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
import xlsxwriter

out = sys.argv[1]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
ws["A1"] = "Name"
ws["A1"].font = Font(bold=True, name="Arial", size=12, color="FFFF0000")
ws["A1"].fill = PatternFill("solid", fgColor="FFFFFF00")
ws["A1"].border = Border(bottom=Side(style="thin"))
ws["A1"].alignment = Alignment(horizontal="center", wrap_text=True)
ws["B1"] = 12.5
ws["B1"].number_format = "0.00"
ws["B2"] = 7
ws["B3"] = "=B1+B2"
ws["A2"] = "alpha  "
ws.merge_cells("A5:C6")
ws["A5"] = "merged"
ws.column_dimensions["A"].width = 20
ws.column_dimensions["C"].hidden = True
ws.row_dimensions[2].height = 30
ws.row_dimensions[4].hidden = True
ws.freeze_panes = "B2"
ws.page_setup.orientation = "landscape"
ws.page_setup.paperSize = 8
ws.sheet_properties.pageSetUpPr.fitToPage = True
ws.page_setup.fitToWidth = 1
ws.page_setup.fitToHeight = 0
ws.page_margins.left = 0.5
ws.oddHeader.center.text = "Page &P"
ws.row_breaks.append(openpyxl.worksheet.pagebreak.Break(id=10))
ws.print_area = "A1:C10"
ws.print_title_rows = "1:1"
second = wb.create_sheet("Hidden")
second["A1"] = "x"
second.sheet_state = "hidden"
wb.save(os.path.join(out, "openpyxl.xlsx"))

wb = xlsxwriter.Workbook(os.path.join(out, "xlsxwriter.xlsx"))
ws = wb.add_worksheet("Data")
head = wb.add_format({"bold": True, "font_name": "Arial", "font_size": 12, "font_color": "#FF0000",
                      "bg_color": "#FFFF00", "bottom": 1, "align": "center", "text_wrap": True})
ws.write("A1", "Name", head)
ws.write_number("B1", 12.5, wb.add_format({"num_format": "0.00"}))
ws.write_number("B2", 7)
ws.write_formula("B3", "=B1+B2", None, 19.5)
ws.write_string("A2", "alpha  ")
ws.merge_range("A5:C6", "merged")
ws.set_column("A:A", 20)
ws.set_column("C:C", None, None, {"hidden": True})
ws.set_row(1, 30)
ws.set_row(3, None, None, {"hidden": True})
ws.freeze_panes(1, 1)
ws.set_landscape()
ws.set_paper(8)
ws.fit_to_pages(1, 0)
ws.set_margins(left=0.5)
ws.set_header("&CPage &P")
ws.set_h_pagebreaks([10])
ws.print_area("A1:C10")
ws.repeat_rows(0)
hidden = wb.add_worksheet("Hidden")
hidden.write("A1", "x")
hidden.hide()
wb.close()

# The template features, on a sheet of their own, from both writers.
import struct
import zlib


def png(path, w=40, h=30):
    raw = b"".join(b"\x00" + b"\xc8\x1e\x1e" * w for _ in range(h))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


logo = os.path.join(out, "logo.png")
png(logo)

from openpyxl.comments import Comment
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.formatting.rule import CellIsRule, FormulaRule

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Features"
for r in range(1, 12):
    ws.cell(r, 1, r)
ws["B2"] = "link"
ws["B2"].hyperlink = "https://example.com/"
ws["C2"].comment = Comment("a note", "Ann")
dv = DataValidation(type="list", formula1='"a,b,c"', allow_blank=True)
ws.add_data_validation(dv)
dv.add("D2:D5")
ws.conditional_formatting.add("A1:A11", CellIsRule(operator="greaterThan", formula=["5"], font=Font(bold=True)))
ws.conditional_formatting.add("A1:A11", FormulaRule(formula=["A1>8"], font=Font(italic=True)))
ws.auto_filter.ref = "A1:A11"
ws.protection.sheet = True
ws.protection.password = "secret"
ws.row_dimensions[3].outline_level = 1
wb.save(os.path.join(out, "openpyxl_features.xlsx"))

wb = xlsxwriter.Workbook(os.path.join(out, "xlsxwriter_features.xlsx"))
ws = wb.add_worksheet("Features")
for r in range(11):
    ws.write_number(r, 0, r + 1)
ws.write_url("B2", "https://example.com/", None, "link")
ws.write_comment("C2", "a note", {"author": "Ann"})
ws.data_validation("D2:D5", {"validate": "list", "source": ["a", "b", "c"]})
ws.conditional_format("A1:A11", {"type": "cell", "criteria": ">", "value": 5, "format": wb.add_format({"bold": True})})
ws.conditional_format("A1:A11", {"type": "formula", "criteria": "=A1>8", "format": wb.add_format({"italic": True})})
ws.autofilter("A1:A11")
ws.protect("secret")
ws.set_row(2, None, None, {"level": 1})
ws.insert_image("F3", logo)
wb.close()
