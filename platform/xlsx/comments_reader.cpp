// A sheet's comments: their texts and authors from the comments part, whether each is shown
// from the shapes of its VML drawing.
#include <set>

#include "platform/xlsx/cell_reference.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/read_context.h"
#include "platform/xlsx/text_decoding.h"
#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {
namespace {

// Author names and comment texts both pass through text_, so each start clears it before
// collecting. The author list has to come before the comments in the part, as it does in the
// format, because a comment names its author by position in authors_.
class CommentsReader : public XmlHandler {
 public:
  explicit CommentsReader(workbook::Worksheet& sheet) : sheet_(sheet) {}
  void Start(Ns ns, std::string_view local, const XmlAttributes& a) override {
    if (ns != Ns::Main) return;
    if (local == "author") {
      text_.clear();
      collecting_ = true;
    } else if (local == "comment") {
      comment_.reset();
      // A missing or unreadable ref, or a cell beyond the sheet's limits, leaves comment_ empty;
      // its text is then ignored and nothing is added at its end.
      auto pos = ParseCellPosition(a.Find("ref") ? a.Find("ref") : "");
      if (!pos || pos->row > sheet_.limits().rows || pos->column > sheet_.limits().columns) return;
      workbook::Comment c;
      c.row = pos->row;
      c.column = pos->column;
      const long author = ParseLong(a.Find("authorId"), -1, -1, 1L << 30);
      if (author >= 0 && size_t(author) < authors_.size()) c.author = authors_[size_t(author)];
      comment_ = std::move(c);
      text_.clear();
    } else if (local == "t" && comment_) {
      // A comment split into formatted runs has several t elements. They are joined, since text_
      // is cleared only where the comment starts, while text inside rPh, a phonetic reading, is
      // left out.
      collecting_ = phonetic_ == 0;
    } else if (local == "rPh") {
      ++phonetic_;
    }
  }
  void End(Ns ns, std::string_view local) override {
    if (ns != Ns::Main) return;
    if (local == "author") {
      // An empty name is added too, so that later authorId values still point at the right entry.
      authors_.push_back(text_);
      collecting_ = false;
    } else if (local == "t") {
      collecting_ = false;
    } else if (local == "rPh") {
      --phonetic_;
    } else if (local == "comment" && comment_) {
      comment_->text = DecodeEscapedText(text_);
      sheet_.comments.push_back(std::move(*comment_));
      comment_.reset();
    }
  }
  void Text(std::string_view text) override {
    if (collecting_) text_.append(text);
  }

 private:
  workbook::Worksheet& sheet_;
  std::vector<std::string> authors_;
  std::optional<workbook::Comment> comment_;
  std::string text_;
  bool collecting_ = false;
  int phonetic_ = 0;
};

// The cells (0-based row and column) whose note shapes are visible.
class NoteShapesReader : public XmlHandler {
 public:
  void Start(Ns ns, std::string_view local, const XmlAttributes&) override {
    if (ns != Ns::VmlExcel) return;
    // The value -1 marks a row or column not stated; such a shape is not recorded.
    if (local == "ClientData") row_ = column_ = -1, visible_ = false;
    if (local == "Row" || local == "Column") text_.clear(), collecting_ = true;
    if (local == "Visible") visible_ = true;
  }
  void End(Ns ns, std::string_view local) override {
    if (ns != Ns::VmlExcel) return;
    if (local == "Row") row_ = int(ParseLong(text_.c_str(), -1, -1, kFileMaxRows));
    if (local == "Column") column_ = int(ParseLong(text_.c_str(), -1, -1, kFileMaxColumns));
    collecting_ = false;
    // The file counts from 0 and the model from 1: Row 4 with Column 1 is stored as {5, 2}, cell
    // B5.
    if (local == "ClientData" && visible_ && row_ >= 0 && column_ >= 0) visible.insert({row_ + 1, column_ + 1});
  }
  void Text(std::string_view text) override {
    if (collecting_) text_.append(text);
  }
  std::set<std::pair<int, int>> visible;

 private:
  int row_ = -1, column_ = -1;
  bool visible_ = false, collecting_ = false;
  std::string text_;
};

}  // namespace

void ReadComments(ReadContext& ctx, const std::string& part, workbook::Worksheet& sheet) {
  CommentsReader reader(sheet);
  ParseXmlPart(*ctx.zip, part, reader);
}

// Must run after ReadComments, as it only marks comments already in the sheet. A comment with no
// visible shape at its cell becomes hidden.
void ReadNoteShapes(ReadContext& ctx, const std::string& part, workbook::Worksheet& sheet) {
  NoteShapesReader reader;
  ParseXmlPart(*ctx.zip, part, reader);
  for (workbook::Comment& c : sheet.comments) c.visible = reader.visible.count({c.row, c.column}) > 0;
}

}  // namespace kq::xlsx
