#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/event.h"

namespace kq::ui {

// A single-line text box. Lengths and positions count Unicode code points, never bytes.
class KQ_API TextBox : public Control {
 public:
  static constexpr int16_t kEnter = 13;
  static constexpr int16_t kBackspace = 8;

  static const Guid& Iid();
  static Ref<TextBox> Create() { return Ref<TextBox>::Adopt(new TextBox()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  const std::string& Text() const { return text_; }
  // Assignment from code: taken whole (the maximum length limits only what is typed, as in
  // the original control); raises Change when the text differs. The caret goes to the end.
  void SetText(std::string text);

  // At most this many code points can be typed; 0 means no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int maxLength);
  bool Locked() const { return locked_; }  // read-only for the user
  void SetLocked(bool locked) {
    locked_ = locked;
    NotifyChanged();
  }
  Alignment alignment() const { return alignment_; }
  void SetAlignment(Alignment a) {
    alignment_ = a;
    NotifyChanged();
  }
  bool HasBorder() const { return border_; }
  void SetBorder(bool border) { border_ = border; }

  // Selection in code points, clamped to the text.
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  std::string SelText() const;
  void Select(int start, int length);
  void SelectAll() { Select(0, Length()); }
  int Length() const;  // in code points

  // The user's actions. Focus raises GotFocus. A key press raises KeyPress with the
  // character code, which a handler may change (0 swallows the key); then a printable
  // character replaces the selection unless the box is locked or full, Backspace deletes,
  // Enter and other control codes change nothing. Each change of text raises Change.
  void SetFocus();
  void PressKey(int32_t code);
  // Types each code point of `text` with PressKey.
  void Type(const std::string& text);
  // What a user does to replace the whole content: focus, select all, type `text`
  // (cut at the maximum length, nothing when locked).
  void Enter(const std::string& text);

  Event<> Change;
  Event<> GotFocus;
  Event<int32_t&> KeyPress;  // the character code

 private:
  TextBox() : Control(ControlKind::TextBox) {}
  void ReplaceSelection(const std::string& piece);

  std::string text_;
  int maxLength_ = 0;
  bool locked_ = false;
  Alignment alignment_ = Alignment::Left;
  bool border_ = true;
  int selStart_ = 0;   // code points
  int selLength_ = 0;  // code points
};

}  // namespace kq::ui
