/*
 * Edits UTF-8 text with a caret and selection counted in characters, not bytes. Simulated input
 * runs from Enter through Type and PressKey to ReplaceSelection, so every character raises
 * KeyPress and passes the lock and length checks by itself. SetText and ReplaceSelection both
 * store text and caret before notifying, and raise Change only when the text differs.
 */
#include "platform/ui/text_box.h"

#include <algorithm>

#include "platform/basic/text.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_errors.h"

namespace kq::ui {
namespace {

// The bytes of code points [from, from + count) of `chars`.
std::string Join(const std::vector<std::string_view>& chars, size_t from, size_t count) {
  std::string out;
  // The second bound lets callers ask for more than is left, as ReplaceSelection does for the
  // tail.
  for (size_t i = from; i < from + count && i < chars.size(); ++i) out += chars[i];
  return out;
}

// Encodes one code point; control codes and invalid values give nothing.
std::string Encode(int32_t code) {
  std::string s;
  if (code < 0x20 || code == 0x7F || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return s;
  auto c = static_cast<uint32_t>(code);
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For example 0x4E2D becomes the bytes E4 B8 AD.
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The code point of one UTF-8 character as SplitCharacters cut it; a bad byte gives itself.
int32_t Decode(std::string_view ch) {
  auto b = [&](size_t i) { return static_cast<uint8_t>(ch[i]); };
  switch (ch.size()) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    // Reads four bytes, so a piece must hold one to four; an empty one may not get here.
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
             (b(3) & 0x3F);
  }
}

}  // namespace

const Guid& TextBox::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A06}");
  return iid;
}

IUnknown* TextBox::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}

void TextBox::SetText(std::string text) {
  // Compared before the move below empties the argument.
  bool changed = text != text_;
  text_ = std::move(text);
  selStart_ = Length();
  selLength_ = 0;
  NotifyChanged();
  if (changed) Change.Raise();
}

void TextBox::SetMaxLength(int maxLength) {
  if (maxLength < 0) throw errors::InvalidPropertyValue();
  maxLength_ = maxLength;
}

int TextBox::Length() const { return static_cast<int>(kq::Len(text_)); }

std::string TextBox::SelText() const {
  return Join(SplitCharacters(text_), static_cast<size_t>(selStart_),
              static_cast<size_t>(selLength_));
}

void TextBox::Select(int start, int length) {
  int n = Length();
  selStart_ = std::clamp(start, 0, n);
  // Limited to what follows the start: in a text of 5, Select(3, 10) selects 2 characters.
  selLength_ = std::clamp(length, 0, n - selStart_);
  NotifyChanged();
}

void TextBox::SetFocus() {
  if (Form* form = Parent()) form->SetActiveControl(this);
  GotFocus.Raise();
}

void TextBox::ReplaceSelection(const std::string& piece) {
  auto chars = SplitCharacters(text_);
  auto start = static_cast<size_t>(selStart_);
  auto length = static_cast<size_t>(selLength_);
  std::string next = Join(chars, 0, start) + piece + Join(chars, start + length, chars.size());
  int inserted = static_cast<int>(kq::Len(piece));
  bool changed = next != text_;
  text_ = std::move(next);
  // The caret lands behind the new piece: two characters put in at 2 leave it at 4, whatever was
  // selected.
  selStart_ = selStart_ + inserted;
  selLength_ = 0;
  NotifyChanged();
  if (changed) Change.Raise();
}

void TextBox::PressKey(int32_t code) {
  // Raised before the checks, so handlers hear keys even on a locked or disabled box, and whatever
  // they change in its state counts below.
  KeyPress.Raise(code);
  if (code == 0 || locked_ || !Enabled()) return;
  if (code == kBackspace) {
    if (selLength_ == 0) {
      if (selStart_ == 0) return;
      // With nothing selected, Backspace selects the character before the caret and then deletes
      // it as a selection.
      --selStart_;
      selLength_ = 1;
    }
    ReplaceSelection("");
    return;
  }
  std::string piece = Encode(code);
  if (piece.empty()) return;  // Enter, Escape and other control codes
  // Selected characters do not count, as the new one replaces them: with a limit of 5, a full text
  // with 1 selected still accepts a key. A limit of 0 means none.
  if (maxLength_ > 0 && Length() - selLength_ >= maxLength_) return;
  ReplaceSelection(piece);
}

void TextBox::Type(const std::string& text) {
  // A refused character is skipped and the rest are still tried.
  for (std::string_view ch : SplitCharacters(text)) PressKey(Decode(ch));
}

void TextBox::Enter(const std::string& text) {
  SetFocus();
  SelectAll();
  // Focus and selection have already moved by now, even when the box takes no input.
  if (locked_ || !Enabled()) return;
  // Typing nothing would leave the old text in place, so it is cleared here. Otherwise the first
  // accepted character replaces it.
  if (text.empty()) {
    ReplaceSelection("");
    return;
  }
  Type(text);
}

}  // namespace kq::ui
