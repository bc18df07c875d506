/*
 * Turns the joined data of an SST or STRING record into UTF-8 strings with their formatting runs,
 * and lays such strings out again as record-sized pieces. Reading moves one cursor forward and
 * asks it where the next CONTINUE begins, since characters that go on there follow a new flags
 * byte. Writing appends to the last piece and opens another when that one is full. The writer's
 * constructor also notes where each bucket of strings begins; ExtSst turns those notes into stream
 * positions, so it needs the offset of the first piece.
 */
#include "platform/xls/shared_strings.h"

#include <algorithm>

#include "platform/xls/byte_order.h"
#include "platform/xls/format_error.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/unicode_text.h"

namespace kq::xls {
namespace {

// A cursor over the SST data that knows where CONTINUE records begin.
class SstCursor {
 public:
  explicit SstCursor(const Record& r) : data_(r.data), starts_(r.continueStarts) {}
  // Bytes from the position to the next CONTINUE strictly after it, or to the end of the data.
  // Standing on a boundary counts as having passed it. next_ only moves forward, which works
  // because pos_ never goes back.
  size_t ToBoundary() const {
    while (next_ < starts_.size() && starts_[next_] <= pos_) ++next_;
    return (next_ < starts_.size() ? starts_[next_] : data_.size()) - pos_;
  }
  bool AtBoundary() const {
    return std::binary_search(starts_.begin(), starts_.end(), pos_);
  }
  const uint8_t* Take(size_t n) {
    // Compared with what is left instead of adding n to pos_, so a huge phonetic length cannot
    // overflow the sum.
    if (n > data_.size() - pos_)
      throw FormatError("SST is truncated at offset " + std::to_string(pos_));
    const uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }
  size_t remaining() const { return data_.size() - pos_; }

 private:
  const std::vector<uint8_t>& data_;
  const std::vector<size_t>& starts_;
  size_t pos_ = 0;
  mutable size_t next_ = 0;
};

SharedString ReadOneString(SstCursor& in, uint32_t i) {
  uint16_t count = LoadU16(in.Take(2));
  uint8_t flags = *in.Take(1);
  uint16_t runs = 0;
  uint32_t ext = 0;
  if (flags & 0x08) runs = LoadU16(in.Take(2));
  if (flags & 0x04) ext = LoadU32(in.Take(4));
  SharedString out;
  std::string& text = out.text;
  size_t left = count;
  bool wide = flags & 0x01;
  while (left > 0) {
    size_t width = wide ? 2 : 1;
    // Whole characters before the boundary: with 5 bytes there, a width of 2 and more than 2
    // characters due, this takes 2, and the odd byte then fails the boundary check below as
    // truncation.
    size_t n = std::min(in.ToBoundary() / width, left);
    if (n > 0) {
      const uint8_t* p = in.Take(n * width);
      if (wide) AppendUtf16LeAsUtf8(text, {p, n * 2});
      else AppendLatin1AsUtf8(text, {p, n});
      left -= n;
    }
    if (left == 0) break;
    if (!in.AtBoundary() || in.remaining() == 0)
      throw FormatError("SST string " + std::to_string(i) + " is truncated");
    // The continuation's own flags byte; a CONTINUE may hold nothing else, and the
    // next one then starts with a flags byte again.
    do wide = *in.Take(1) & 0x01;
    while (in.AtBoundary() && in.remaining() > 0);
  }
  out.runs.reserve(runs);
  for (uint16_t k = 0; k < runs; ++k) {
    const uint8_t* p = in.Take(4);
    out.runs.push_back({LoadU16(p), LoadU16(p + 2)});
  }
  // Phonetic data is not kept but must be consumed, or the next string would be read from the
  // middle of it.
  in.Take(ext);
  return out;
}

// Appends count, flags and characters to the last piece, going on in new pieces that each
// start with their own flags byte; the caller has left room for the header and one character.
void AppendContinuedString(std::vector<std::vector<uint8_t>>& pieces, const std::u16string& text,
                           const std::vector<FileRun>& runs = {}) {
  bool wide = !FitsLatin1(text);
  size_t width = wide ? 2 : 1;
  {
    ByteWriter w(pieces.back());
    w.U16(uint16_t(text.size()));
    w.U8(uint8_t((wide ? 0x01 : 0x00) | (runs.empty() ? 0 : 0x08)));
    if (!runs.empty()) w.U16(uint16_t(runs.size()));
  }
  size_t done = 0;
  while (done < text.size()) {
    size_t room = (rec::kMaxData - pieces.back().size()) / width;
    // No whole character fits. A wide text with one spare byte ends up here too (1 / 2 is 0), and
    // that byte stays unused.
    if (room == 0) {
      pieces.emplace_back();
      pieces.back().push_back(wide ? 0x01 : 0x00);
      continue;
    }
    size_t n = std::min(room, text.size() - done);
    auto& piece = pieces.back();
    size_t at = piece.size();
    piece.resize(at + n * width);
    for (size_t k = 0; k < n; ++k) {
      char16_t c = text[done + k];
      if (wide) StoreU16(&piece[at + 2 * k], uint16_t(c));
      else piece[at + k] = uint8_t(c);
    }
    done += n;
  }
  for (const FileRun& run : runs) {
    if (pieces.back().size() + 4 > rec::kMaxData) pieces.emplace_back();
    ByteWriter w(pieces.back());
    w.U16(run.first);
    w.U16(run.font);
  }
}

}  // namespace

std::vector<SharedString> ReadSharedStrings(const Record& sst) {
  SstCursor in(sst);
  in.Take(4);  // total uses
  uint32_t unique = LoadU32(in.Take(4));
  std::vector<SharedString> strings;
  // The count is a claim: reserve no more than the data can hold.
  strings.reserve(std::min<size_t>(unique, sst.data.size() / 3));
  // The end of the data stops the loop, so a count above the strings present is no error; a string
  // cut off within the count still throws.
  for (uint32_t i = 0; in.remaining() > 0; ++i) {
    if (i < unique) {
      strings.push_back(ReadOneString(in, i));
      continue;
    }
    // Past the count: some writers leave it at zero, others pad the record.
    try {
      strings.push_back(ReadOneString(in, i));
    } catch (const FormatError&) {
      break;
    }
  }
  return strings;
}

SharedStringsWriter::SharedStringsWriter(const std::vector<SharedString>& strings,
                                         uint32_t totalUses) {
  // At least 8 strings a bucket, and more once 8 would take over 1027 buckets: 10,000 strings give
  // (10,000 + 1026) / 1027 = 10 per bucket, so 1000 buckets.
  bucketSize_ = uint16_t(std::max<size_t>(8, (strings.size() + 1026) / 1027));
  pieces_.emplace_back();
  {
    ByteWriter w(pieces_.back());
    w.U32(totalUses);
    w.U32(uint32_t(strings.size()));
  }
  for (size_t i = 0; i < strings.size(); ++i) {
    std::u16string text = Utf8ToUtf16(strings[i].text);
    if (text.size() > kMaxCellChars)
      throw FormatError("text of " + std::to_string(text.size()) + " characters is longer than the " +
                        std::to_string(kMaxCellChars) + " a cell can hold");
    size_t width = FitsLatin1(text) ? 1 : 2;
    // Header and first character stay together.
    const size_t header = strings[i].runs.empty() ? 3 : 5;
    if (pieces_.back().size() + header + width > rec::kMaxData) pieces_.emplace_back();
    // Noted after the piece check above, so the bucket points to where the string really starts.
    if (i % bucketSize_ == 0) buckets_.push_back({pieces_.size() - 1, pieces_.back().size()});
    AppendContinuedString(pieces_, text, strings[i].runs);
  }
}

std::string ReadStringRecord(const Record& r) {
  SstCursor in(r);
  try {
    return ReadOneString(in, 0).text;
  } catch (const FormatError&) {
    throw FormatError("STRING record at offset " + std::to_string(r.offset) + " is truncated");
  }
}

std::vector<std::vector<uint8_t>> StringRecordPieces(std::string_view utf8) {
  std::u16string text = Utf8ToUtf16(utf8);
  if (text.size() > kMaxCellChars)
    throw FormatError("text of " + std::to_string(text.size()) + " characters is longer than the " +
                      std::to_string(kMaxCellChars) + " a cell can hold");
  std::vector<std::vector<uint8_t>> pieces(1);
  AppendContinuedString(pieces, text);
  return pieces;
}

std::vector<uint8_t> SharedStringsWriter::ExtSst(size_t streamOffset) const {
  std::vector<size_t> pieceOffsets;
  size_t at = streamOffset;
  for (const auto& p : pieces_) {
    pieceOffsets.push_back(at);
    at += 4 + p.size();
  }
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.U16(bucketSize_);
  for (const Bucket& b : buckets_) {
    // The string's position in the stream, then its distance from the start of its record, header
    // included: an SST at 1000 whose first string is at 8 gives 1012 and 12.
    w.U32(uint32_t(pieceOffsets[b.piece] + 4 + b.offsetInPiece));
    w.U16(uint16_t(4 + b.offsetInPiece));
    w.U16(0);
  }
  return out;
}

}  // namespace kq::xls
