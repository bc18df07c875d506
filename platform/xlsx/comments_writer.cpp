// A sheet's comments: their texts in a comments part, and the note shapes Excel needs to
// show them in a VML drawing beside it.
#include "platform/xlsx/cell_reference.h"
#include "platform/xlsx/namespaces.h"
#include "platform/xlsx/write_context.h"
#include "platform/xlsx/xml_writer.h"

namespace kq::xlsx {

// Sheet index 0 gives comments1.xml and vmlDrawing1.vml.
void WriteComments(const workbook::Worksheet& sheet, size_t index, ZipWriter& zip) {
  std::vector<std::string> authors;
  // Gives the position of an author in the list, adding the name when it is new.
  auto authorOf = [&](const std::string& a) {
    for (size_t i = 0; i < authors.size(); ++i)
      if (authors[i] == a) return i;
    authors.push_back(a);
    return authors.size() - 1;
  };
  // The authors element precedes the comments, so all names are gathered first; the calls made
  // while writing comments then only look up positions.
  for (const workbook::Comment& c : sheet.comments) authorOf(c.author);
  {
    XmlWriter w(zip, "xl/comments" + std::to_string(index + 1) + ".xml");
    w.Open("comments").Attr("xmlns", uri::kMain);
    w.Open("authors");
    for (const std::string& a : authors) w.Element("author", a);
    w.Close();
    w.Open("commentList");
    for (const workbook::Comment& c : sheet.comments) {
      std::string ref;
      AppendCellPosition(ref, c.row, c.column);
      w.Open("comment").Attr("ref", ref).Attr("authorId", unsigned(authorOf(c.author)));
      w.Open("text").Open("t").Attr("xml:space", "preserve").Text(c.text).Close().Close();
      w.Close();
    }
    w.Finish();
  }
  // The comments part is finished before this one begins, as both go through the same zip writer.
  XmlWriter v(zip, "xl/drawings/vmlDrawing" + std::to_string(index + 1) + ".vml");
  v.Open("xml")
      .Attr("xmlns:v", "urn:schemas-microsoft-com:vml")
      .Attr("xmlns:o", "urn:schemas-microsoft-com:office:office")
      .Attr("xmlns:x", "urn:schemas-microsoft-com:office:excel");
  // The idmap number claims a block of 1024 shape ids for this drawing and has to agree with the
  // ids given out below.
  v.Open("o:shapelayout").Attr("v:ext", "edit").Open("o:idmap").Attr("v:ext", "edit").Attr("data", unsigned(index + 1)).Close().Close();
  // The text box template that each note shape refers to by its id.
  v.Open("v:shapetype")
      .Attr("id", "_x0000_t202")
      .Attr("coordsize", "21600,21600")
      .Attr("o:spt", "202")
      .Attr("path", "m,l,21600r21600,l21600,xe");
  v.Open("v:stroke").Attr("joinstyle", "miter").Close();
  v.Open("v:path").Attr("gradientshapeok", "t").Attr("o:connecttype", "rect").Close();
  v.Close();
  // The id is raised before use, so the first sheet's shapes start at 1025 and the second's at
  // 2049.
  int id = int(1024 * (index + 1));
  for (const workbook::Comment& c : sheet.comments) {
    // Where the box is drawn: its own place, else beside the cell, 2 columns by 4 rows.
    const workbook::DrawingAnchor box = c.box.value_or(
        workbook::DrawingAnchor{c.row, c.column + 1, 15 * 1024 / 64, 10 * 256 / 20, c.row + 4, c.column + 3, 15 * 1024 / 64, 4 * 256 / 20});
    // The order is left column, offset, top row, offset, then the same for right and bottom. Cells
    // count from 0 and offsets are pixels, taking a column as 64 wide and a row as 20 high. The
    // default box for B5 gives 2, 15, 4, 10, 4, 15, 8, 3; integer division makes the last offset
    // 3.
    const std::string anchor = std::to_string(box.firstColumn - 1) + ", " + std::to_string(box.firstDx * 64 / 1024) + ", " +
                               std::to_string(box.firstRow - 1) + ", " + std::to_string(box.firstDy * 20 / 256) + ", " +
                               std::to_string(box.lastColumn - 1) + ", " + std::to_string(box.lastDx * 64 / 1024) + ", " +
                               std::to_string(box.lastRow - 1) + ", " + std::to_string(box.lastDy * 20 / 256);
    v.Open("v:shape")
        .Attr("id", "_x0000_s" + std::to_string(++id))
        .Attr("type", "#_x0000_t202")
        .Attr("style", std::string("position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;visibility:") +
                           (c.visible ? "visible" : "hidden"))
        .Attr("fillcolor", "#ffffe1")
        .Attr("o:insetmode", "auto");
    v.Open("v:fill").Attr("color2", "#ffffe1").Close();
    v.Open("v:shadow").Attr("on", "t").Attr("color", "black").Attr("obscured", "t").Close();
    v.Open("v:path").Attr("o:connecttype", "none").Close();
    v.Open("v:textbox").Attr("style", "mso-direction-alt:auto").Open("div").Attr("style", "text-align:left").Close().Close();
    v.Open("x:ClientData").Attr("ObjectType", "Note");
    v.Element("x:MoveWithCells", "").Element("x:SizeWithCells", "").Element("x:Anchor", anchor).Element("x:AutoFill", "False");
    // These tie the shape to its comment, counted from 0; ReadNoteShapes adds the 1 back.
    v.Element("x:Row", std::to_string(c.row - 1)).Element("x:Column", std::to_string(c.column - 1));
    // Visibility is stated twice, in the style and here; ReadNoteShapes looks only at this
    // element.
    if (c.visible) v.Element("x:Visible", "");
    v.Close().Close();
  }
  v.Finish();
}

}  // namespace kq::xlsx
