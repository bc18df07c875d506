// LoadWorkbook and SaveWorkbook of the workbook model, for .xls files.
#include "platform/xls/codec.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/basic/runtime_error.h"
#include "platform/fs/atomic_write.h"
#include "platform/fs/file_error.h"
#include "platform/fs/file_system.h"
#include "platform/workbook/read_or_refuse.h"
#include "platform/xls/byte_source.h"
#include "platform/xls/format_error.h"
#include "platform/xls/formula_encoder.h"
#include "platform/xls/shared_strings.h"
#include "platform/xls/unicode_text.h"
#include "platform/xls/workbook_reader.h"
#include "platform/xls/workbook_writer.h"

namespace kq::xls {

std::unique_ptr<workbook::Workbook> ReadWorkbookOrRaise(const ByteSource& file, const std::string& name) {
  return workbook::ReadOrRefuse<xls::FormatError>(name, [&] { return xls::ReadWorkbook(file); });
}

std::unique_ptr<workbook::Workbook> LoadWorkbook(const std::string& path) {
  fs::RequireOrdinaryFile(path);
  try {
    FileSource file(path);
    return ReadWorkbookOrRaise(file, path);
  } catch (const std::system_error& e) {
    fs::RaiseFileError(e.code().value(), path);
  }
}

void SaveWorkbook(const workbook::Workbook& book, const std::string& path) {
  const WorkbookFile file(book);
  std::vector<std::string_view> pieces;
  for (std::span<const uint8_t> piece : file.image->pieces())
    pieces.emplace_back(reinterpret_cast<const char*>(piece.data()), piece.size());
  // A link planted under a report's coming name must not carry the report elsewhere.
  fs::WriteFileAtomically(path, pieces, fs::AtLink::kReplace);
}

std::optional<std::string> UnsavableFormula(const workbook::Workbook& book,
                                           std::string_view formula,
                                           std::vector<workbook::FormulaToken> tokens) {
  std::vector<uint8_t> constants;
  // The encoder looks up only names and sheet names: most formulas need neither, and a
  // report writes thousands of them.
  const bool linked = std::any_of(tokens.begin(), tokens.end(), [](const workbook::FormulaToken& t) {
    return t.kind == workbook::FormulaTokenKind::Name ||
           (t.kind == workbook::FormulaTokenKind::Reference && t.ref.sheet);
  });
  FormulaLinks links;
  if (linked) links = WritingLinks(book);
  links.limits = book.limits();
  try {
    EncodeFormulaTokens(formula, std::move(tokens), links, FormulaUse::Cell, &constants);
  } catch (const RuntimeError& e) {
    return e.description();
  }
  return std::nullopt;
}

std::optional<std::string> UnsavableText(std::string_view text) {
  // Every character takes at least one byte: most texts need no counting.
  if (text.size() <= kMaxCellChars) return std::nullopt;
  const size_t length = Utf8ToUtf16(text).size();
  if (length <= kMaxCellChars) return std::nullopt;
  return "a text of " + std::to_string(length) + " characters: a cell holds at most " +
         std::to_string(kMaxCellChars);
}

}  // namespace kq::xls
