/*
 * Gives each distinct cell style a small id, which is its position in `styles`. Intern hashes a
 * style, compares it in full with the entries of that hash, and appends it only when none is
 * equal, so ids already handed out keep their meaning. Additions, a new default and copies take a
 * new revision, by which others can tell that the table changed.
 */
#include "platform/workbook/style_table.h"

#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "platform/workbook/revision.h"

namespace kq::workbook {
namespace {

void Mix(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }

size_t HashEdge(const BorderEdge& e) { return static_cast<size_t>(e.line) * 131 + e.colour; }

// Styles that compare equal must hash alike, or Intern would store them twice. A field left out,
// or bits that overlap, cost only extra comparisons.
size_t HashStyle(const CellStyle& s) {
  size_t h = std::hash<std::string>{}(s.font.name);
  Mix(h, s.font.heightTwips);
  Mix(h, s.font.weight);
  Mix(h, s.font.italic | (s.font.strikeout << 1) | (s.font.underline << 2));
  Mix(h, s.font.escapement);
  Mix(h, s.font.colour);
  Mix(h, s.font.family | (s.font.charset << 8));
  Mix(h, std::hash<std::string>{}(s.numberFormat));
  const Alignment& a = s.alignment;
  Mix(h, static_cast<size_t>(a.horizontal) | (static_cast<size_t>(a.vertical) << 4) |
             (a.wrap << 8) | (a.shrinkToFit << 9) | (static_cast<size_t>(a.rotation) << 10) |
             (static_cast<size_t>(a.indent) << 18));
  const Borders& b = s.borders;
  Mix(h, HashEdge(b.left));
  Mix(h, HashEdge(b.right));
  Mix(h, HashEdge(b.top));
  Mix(h, HashEdge(b.bottom));
  Mix(h, HashEdge(b.diagonal) | (b.diagonalDown << 20) | (b.diagonalUp << 21));
  Mix(h, s.fill.pattern | (static_cast<size_t>(s.fill.foreground) << 8) |
             (static_cast<size_t>(s.fill.background) << 24));
  Mix(h, s.protection.locked | (s.protection.hidden << 1));
  return h;
}

}  // namespace

struct StyleTable::Impl {
  std::vector<CellStyle> styles;
  std::unordered_multimap<size_t, StyleId> byHash;
  uint64_t revision = NextRevision();
};

StyleTable::StyleTable() : impl_(std::make_unique<Impl>()) { Intern(CellStyle{}); }
StyleTable::~StyleTable() = default;
// Copying Impl brings the other table's revision along, so the copy takes its own.
StyleTable::StyleTable(const StyleTable& other) : impl_(std::make_unique<Impl>(*other.impl_)) {
  impl_->revision = NextRevision();
}
StyleTable& StyleTable::operator=(const StyleTable& other) {
  // Self-assignment changes nothing and keeps the revision.
  if (this != &other) {
    *impl_ = *other.impl_;
    impl_->revision = NextRevision();
  }
  return *this;
}

StyleId StyleTable::Intern(const CellStyle& style) {
  size_t h = HashStyle(style);
  auto [begin, end] = impl_->byHash.equal_range(h);
  for (auto it = begin; it != end; ++it)
    if (impl_->styles[it->second] == style) return it->second;
  StyleId id = static_cast<StyleId>(impl_->styles.size());
  impl_->styles.push_back(style);
  impl_->byHash.emplace(h, id);
  impl_->revision = NextRevision();
  return id;
}

void StyleTable::SetDefault(const CellStyle& style) {
  if (impl_->styles.size() != 1)
    throw std::logic_error("StyleTable::SetDefault: other styles are already interned");
  impl_->styles[0] = style;
  // The old default's hash would otherwise still lead to id 0, which now holds another style.
  impl_->byHash.clear();
  impl_->byHash.emplace(HashStyle(style), 0);
  impl_->revision = NextRevision();
}

// Throws std::out_of_range for an unknown id. The reference points into the vector, so use it
// before interning another style.
const CellStyle& StyleTable::Get(StyleId id) const { return impl_->styles.at(id); }

size_t StyleTable::size() const { return impl_->styles.size(); }

uint64_t StyleTable::revision() const { return impl_->revision; }

}  // namespace kq::workbook
