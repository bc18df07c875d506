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
