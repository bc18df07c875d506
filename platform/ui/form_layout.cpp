/*
 * Turns layout text into a form with its controls in two stages: ParseLayout cuts the text into
 * items, then BuildForm creates the form from the first item and one control from each later one.
 * An item's settings are read through a Settings object that hands out each key once, so whatever
 * remains after building is an unknown key. Links between controls, spin values and docked status
 * bars wait in PendingLinks until the last control is added, which lets an item name a control
 * that comes further down. Errors detected here leave as LayoutError with a line number.
 */
#include "platform/ui/form_layout.h"

#include <charconv>
#include <functional>
#include <set>

#include "platform/basic/date.h"
#include "platform/basic/runtime_error.h"
#include "platform/ui/command_button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/form.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/spin_control.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"

namespace kq::ui {
namespace {

// Being noreturn, this can end a function that returns a value, as in TakeBool and TakeChoice,
// without a dummy return after it.
[[noreturn]] void Fail(int line, const std::string& why) {
  throw LayoutError("layout line " + std::to_string(line) + ": " + why);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits one line into words; a word may hold a quoted part (KEY="a b").
std::vector<std::string> Words(std::string_view line, int lineNumber) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string word;
    // Quotes may open and close in the middle of a word and are dropped, so Caption="a b"c yields
    // the single word Caption=a bc. Only an unquoted blank ends the word.
    while (i < line.size() && !IsBlank(line[i])) {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      ++i;  // opening quote
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The backslash is special only inside quotes; outside them it is copied like any other
        // character. A quoted path therefore needs each backslash doubled.
        if (c == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
            Fail(lineNumber, "a backslash in quotes must be followed by \" or \\");
          c = line[i++];
        }
        word += c;
      }
      // The caller passes one line at a time, so a quoted value cannot continue on the next line.
      if (!closed) Fail(lineNumber, "a quoted value is not closed");
    }
    words.push_back(std::move(word));
  }
  return words;
}

// The settings of one item, consumed as the builder reads them so that leftovers are known.
class Settings {
 public:
  // Keeps a reference to the item for its line and kind, so the item must outlive this object. The
  // settings are copied, and taking keys leaves the item itself unchanged.
  explicit Settings(const LayoutItem& item) : item_(item), left_(item.settings) {}

  // A second Take of the same key finds nothing. A kind can use this to claim a common key before
  // ApplyCommon looks for it, as a docked status bar does with Height.
  std::optional<std::string> Take(const std::string& key) {
    auto it = left_.find(key);
    if (it == left_.end()) return std::nullopt;
    std::string value = it->second;
    left_.erase(it);
    return value;
  }
  std::optional<int> TakeInt(const std::string& key) {
    return TakeParsed<int>(key, "a whole number");
  }
  std::optional<double> TakeNumber(const std::string& key) {
    return TakeParsed<double>(key, "a number");
  }
  // An absent key gives nullopt, which lets the caller leave the control's own default in place; a
  // present but wrong value fails instead of counting as absent.
  std::optional<bool> TakeBool(const std::string& key) {
    auto text = Take(key);
    if (!text) return std::nullopt;
    if (*text == "yes") return true;
    if (*text == "no") return false;
    Fail(item_.line, key + " must be yes or no, not '" + *text + "'");
  }
  template <class E>
  std::optional<E> TakeChoice(const std::string& key,
                              std::initializer_list<std::pair<const char*, E>> choices) {
    auto text = Take(key);
    if (!text) return std::nullopt;
    std::string names;
    // Names match exactly, including case. Those passed over are gathered for the error text, so a
    // bad alignment lists "left, right, center".
    for (const auto& [name, value] : choices) {
      if (*text == name) return value;
      names += names.empty() ? name : std::string(", ") + name;
    }
    Fail(item_.line, key + " must be one of " + names + ", not '" + *text + "'");
  }
  std::optional<Color> TakeColor(const std::string& key) {
    auto text = Take(key);
    if (!text) return std::nullopt;
    Color value = 0;
    bool ok = text->size() == 7 && (*text)[0] == '#';
    // The length and "#" are checked first, so exactly six characters are left to read. The end
    // pointer must reach the last of them: "#12G456" stops at G and is refused, while "#0000FF"
    // gives 255, with red in the highest of the three bytes.
    if (ok) {
      auto [ptr, ec] = std::from_chars(text->data() + 1, text->data() + 7, value, 16);
      ok = ec == std::errc() && ptr == text->data() + 7;
    }
    if (!ok) Fail(item_.line, key + " must be a colour #RRGGBB, not '" + *text + "'");
    return value;
  }
  // Refuses what no reader took.
  void CheckAllTaken() const {
    // Meaningful only after the builder has read every key it knows. The map is sorted, so with
    // several leftovers the error names the first by key order, not by position on the line.
    if (!left_.empty())
      Fail(item_.line, "unknown setting '" + left_.begin()->first + "' for a " + item_.kind);
  }
  int line() const { return item_.line; }

 private:
  template <class T>
  std::optional<T> TakeParsed(const std::string& key, const char* what) {
    auto text = Take(key);
    if (!text) return std::nullopt;
    T value{};
    auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // from_chars stops at the first character it cannot use, so the end pointer has to be compared
    // too: "12px", or "1.5" read as int, would otherwise pass as 12 or 1. Leading blanks and a
    // plus sign are refused as well, and an out-of-range number sets ec.
    if (text->empty() || ec != std::errc() || ptr != text->data() + text->size())
      Fail(item_.line, key + " must be " + what + ", not '" + *text + "'");
    return value;
  }

  const LayoutItem& item_;
  std::map<std::string, std::string> left_;
};

const std::initializer_list<std::pair<const char*, Alignment>> kAlignments = {
    {"left", Alignment::Left}, {"right", Alignment::Right}, {"center", Alignment::Center}};

// Position and size go to Move together, so a missing key is filled from the control's present
// value: Width=500 alone keeps the left, top and height.
void ApplyCommon(Control& control, Settings& s) {
  int left = s.TakeInt("Left").value_or(control.Left());
  int top = s.TakeInt("Top").value_or(control.Top());
  int width = s.TakeInt("Width").value_or(control.Width());
  int height = s.TakeInt("Height").value_or(control.Height());
  if (width < 0 || height < 0) Fail(s.line(), "a width or height below 0");
  control.Move(left, top, width, height);
  if (auto v = s.Take("Caption")) control.SetCaption(*v);
  if (auto v = s.Take("Tag")) control.SetTag(*v);
  if (auto v = s.TakeColor("ForeColor")) control.SetForeColor(*v);
  if (auto v = s.TakeBool("Visible")) control.SetVisible(*v);
  if (auto v = s.TakeBool("Enabled")) control.SetEnabled(*v);
}

// Runs a setter that may raise the control's own 380 and names the line instead.
template <class F>
void Checked(int line, const std::string& what, F&& set) {
  try {
    set();
  } catch (const RuntimeError& e) {
    Fail(line, what + ": " + e.description());
  }
}

void BuildFormItem(Form& form, Settings& s) {
  ApplyCommon(form, s);
  if (auto v = s.TakeChoice<BorderStyle>("Border", {{"none", BorderStyle::None},
                                                     {"fixed-single", BorderStyle::FixedSingle},
                                                     {"sizable", BorderStyle::Sizable},
                                                     {"fixed-dialog", BorderStyle::FixedDialog}}))
    form.SetBorderStyle(*v);
  if (auto v = s.TakeBool("MinButton")) form.SetMinButton(*v);
  if (auto v = s.TakeBool("MaxButton")) form.SetMaxButton(*v);
  if (auto v = s.TakeChoice<StartUpPosition>(
          "StartUp", {{"manual", StartUpPosition::Manual},
                      {"center-owner", StartUpPosition::CenterOwner},
                      {"center-screen", StartUpPosition::CenterScreen},
                      {"default", StartUpPosition::WindowsDefault}}))
    form.SetStartUpPosition(*v);
  // Both keys are taken before the test so that neither is left over for CheckAllTaken. SetFont
  // needs name and size together, so FontSize alone keeps the form's current font name.
  auto font = s.Take("Font");
  auto size = s.TakeNumber("FontSize");
  if (font || size)
    Checked(s.line(), "Font", [&] { form.SetFont(font.value_or(form.FontName()),
                                                 size.value_or(form.FontSize())); });
  if (auto v = s.Take("Icon")) form.SetIcon(*v);
  if (auto v = s.Take("Owner")) form.SetOwner(*v);
}

// Work that has to wait until every control is on the form. The pointers do not own their controls
// and are used after BuildForm's local Ref has gone, so they depend on the form keeping the
// controls alive. Each int beside a name or value is the item's line, kept for error messages.
struct PendingLinks {
  std::vector<std::pair<SpinControl*, std::pair<std::string, int>>> buddies;
  std::vector<std::pair<TreeView*, std::pair<std::string, int>>> imageLists;
  std::vector<std::pair<SpinControl*, std::pair<int, int>>> spinValues;  // value, line
  std::vector<std::pair<StatusBar*, int>> docked;                         // height
};

// Reads the keys special to the kind first, then the name and the common settings, and records in
// links what cannot be done yet. The caller must still call CheckAllTaken and add the result to
// the form.
Ref<Control> BuildControl(const LayoutItem& item, Settings& s, PendingLinks& links) {
  Ref<Control> made;
  const std::string& kind = item.kind;
  if (kind == "label") {
    auto c = Label::Create();
    if (auto v = s.TakeChoice<Alignment>("Alignment", kAlignments)) c->SetAlignment(*v);
    made = c;
  } else if (kind == "text-box") {
    auto c = TextBox::Create();
    if (auto v = s.TakeInt("MaxLength"))
      Checked(item.line, "MaxLength", [&] { c->SetMaxLength(*v); });
    if (auto v = s.TakeBool("Locked")) c->SetLocked(*v);
    if (auto v = s.TakeChoice<Alignment>("Alignment", kAlignments)) c->SetAlignment(*v);
    if (auto v = s.TakeBool("Border")) c->SetBorder(*v);
    if (auto v = s.Take("Text")) c->SetText(*v);
    made = c;
  } else if (kind == "spin") {
    auto c = SpinControl::Create();
    // The range is set in one call, with a bound that is not given taken from the control. Value
    // is only noted here, because BuildForm applies it after the buddies are attached.
    int min = s.TakeInt("Min").value_or(c->Min());
    int max = s.TakeInt("Max").value_or(c->Max());
    Checked(item.line, "Min and Max", [&] { c->SetRange(min, max); });
    if (auto v = s.TakeInt("Increment"))
      Checked(item.line, "Increment", [&] { c->SetIncrement(*v); });
    if (auto v = s.TakeInt("Value")) links.spinValues.push_back({c.get(), {*v, item.line}});
    if (auto v = s.Take("Buddy")) links.buddies.push_back({c.get(), {*v, item.line}});
    made = c;
  } else if (kind == "date-picker") {
    auto c = DatePicker::Create();
    if (auto v = s.Take("Value")) {
      // Replaces the parser's own message with one that shows the expected form of a date.
      try {
        c->SetValue(Date::Parse(*v));
      } catch (const RuntimeError&) {
        Fail(item.line, "Value must be a date YYYY-MM-DD, not '" + *v + "'");
      }
    }
    made = c;
  } else if (kind == "tree-view") {
    auto c = TreeView::Create();
    if (auto v = s.Take("ImageList")) links.imageLists.push_back({c.get(), {*v, item.line}});
    made = c;
  } else if (kind == "list-box") {
    auto c = ListBox::Create();
    if (auto v = s.TakeChoice<MultiSelect>("MultiSelect", {{"none", MultiSelect::None},
                                                           {"simple", MultiSelect::Simple},
                                                           {"extended", MultiSelect::Extended}}))
      c->SetMultiSelect(*v);
    made = c;
  } else if (kind == "combo-box") {
    auto c = ComboBox::Create();
    if (auto v = s.TakeChoice<ComboStyle>("Style", {{"dropdown", ComboStyle::DropDown},
                                                    {"simple", ComboStyle::Simple},
                                                    {"dropdown-list", ComboStyle::DropDownList}}))
      c->SetStyle(*v);
    made = c;
  } else if (kind == "status-bar") {
    auto c = StatusBar::Create();
    if (auto v = s.TakeInt("Panels")) Checked(item.line, "Panels", [&] { c->SetPanelCount(*v); });
    // With a single choice the number 1 carries no meaning; only its presence matters, and any
    // other text for Align fails.
    if (auto v = s.TakeChoice<int>("Align", {{"bottom", 1}})) {
      // Docked: the place follows the form; only the height is the layout's.
      auto height = s.TakeInt("Height");
      if (!height || *height < 0) Fail(item.line, "a docked status bar needs a Height");
      // Height has been taken already, so ApplyCommon gives the bar its default height for now.
      // BuildForm's final Move replaces that, along with any Left, Top or Width given on the line.
      links.docked.push_back({c.get(), *height});
    }
    made = c;
  } else if (kind == "progress-bar") {
    auto c = ProgressBar::Create();
    auto min = s.TakeNumber("Min");
    auto max = s.TakeNumber("Max");
    Checked(item.line, "Min and Max", [&] {
      double lo = min.value_or(c->Min()), hi = max.value_or(c->Max());
      // Written as a negation so that a NaN bound is refused too. The exception is caught by the
      // surrounding Checked and gets the line number there.
      if (!(lo < hi)) throw RuntimeError(380, "Invalid property value");
      // The maximum is first widened, then the minimum set, then the maximum brought to its
      // target, so the two never cross on the way. From 0 to 100, a request for 200 to 300 sets
      // 300, 200, 300; a request for -20 to -10 sets 100, -20, -10.
      c->SetMax(std::max(hi, c->Max()));
      c->SetMin(lo);
      c->SetMax(hi);
    });
    made = c;
  } else if (kind == "button") {
    made = CommandButton::Create();
  } else if (kind == "image-list") {
    auto c = ImageList::Create();
    int w = s.TakeInt("ImageWidth").value_or(c->ImageWidth());
    int h = s.TakeInt("ImageHeight").value_or(c->ImageHeight());
    Checked(item.line, "ImageWidth and ImageHeight", [&] { c->SetImageSize(w, h); });
    if (auto v = s.Take("Images")) {
      // The view points into *v, which lives until the end of this if. An empty part between
      // commas still adds an image with an empty key and so takes a position: "a,,b" adds three,
      // while "a," adds one.
      std::string_view rest = *v;
      while (!rest.empty()) {
        size_t comma = rest.find(',');
        c->AddImage(std::string(rest.substr(0, comma)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
    }
    made = c;
  } else {
    Fail(item.line, "unknown kind '" + kind + "'");
  }
  made->SetName(item.name);
  // Comes after the kind's own keys, so a common setting has the last word: Visible=yes shows even
  // an image list, whose constructor hides it.
  ApplyCommon(*made, s);
  return made;
}

}  // namespace

// Checks only the shape of the lines; kinds, keys and values are judged later by BuildForm. Text
// with no items gives an empty vector.
std::vector<LayoutItem> ParseLayout(std::string_view text) {
  std::vector<LayoutItem> items;
  int lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so the numbers in errors match the text
    // as an editor shows it.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    // "#" starts a comment only as the first non-blank character; further along, as in
    // ForeColor=#0000FF, it is part of a value.
    if (first == std::string_view::npos || line[first] == '#') continue;

    auto words = Words(line, lineNumber);
    if (words.size() < 2) Fail(lineNumber, "an item needs a kind and a name");
    LayoutItem item;
    item.kind = words[0];
    item.name = words[1];
    item.line = lineNumber;
    // Catches a forgotten name: "label Left=165" has two words, and the setting would otherwise
    // become the name.
    if (item.name.find('=') != std::string::npos)
      Fail(lineNumber, "an item needs a name before its settings");
    for (size_t i = 2; i < words.size(); ++i) {
      // The split is at the first "=", so a value may contain more of them, and "Tag=" sets an
      // empty value. Quotes are already gone at this point.
      size_t eq = words[i].find('=');
      if (eq == std::string::npos || eq == 0)
        Fail(lineNumber, "expected KEY=VALUE, not '" + words[i] + "'");
      std::string key = words[i].substr(0, eq);
      if (!item.settings.emplace(key, words[i].substr(eq + 1)).second)
        Fail(lineNumber, "setting '" + key + "' given twice");
    }
    items.push_back(std::move(item));
  }
  return items;
}

Ref<Form> BuildForm(std::string_view layoutText) {
  auto items = ParseLayout(layoutText);
  if (items.empty() || items.front().kind != "form")
    Fail(items.empty() ? 1 : items.front().line, "a layout starts with its form");

  Ref<Form> form = Form::Create();
  form->SetName(items.front().name);
  {
    Settings s(items.front());
    BuildFormItem(*form, s);
    s.CheckAllTaken();
  }

  PendingLinks links;
  for (size_t i = 1; i < items.size(); ++i) {
    const LayoutItem& item = items[i];
    if (item.kind == "form") Fail(item.line, "a layout holds one form");
    Settings s(item);
    Ref<Control> control = BuildControl(item, s, links);
    s.CheckAllTaken();
    // Must come before AddControl, since afterwards the name would find this very control.
    if (form->FindControl(item.name)) Fail(item.line, "a second control named " + item.name);
    form->AddControl(control);
  }

  for (auto& [spin, ref] : links.buddies) {
    // The cast gives null both for a name that is not found and for a control of another kind, so
    // one message covers both cases.
    auto* buddy = dynamic_cast<TextBox*>(form->FindControl(ref.first));
    if (!buddy) Fail(ref.second, "Buddy '" + ref.first + "' is not a text box of this layout");
    spin->SetBuddy(Ref<TextBox>::Share(buddy));
  }
  for (auto& [spin, value] : links.spinValues)
    Checked(value.second, "Value", [&, spin = spin] { spin->SetDesignValue(value.first); });
  for (auto& [tree, ref] : links.imageLists) {
    auto* images = dynamic_cast<ImageList*>(form->FindControl(ref.first));
    if (!images)
      Fail(ref.second, "ImageList '" + ref.first + "' is not an image list of this layout");
    tree->SetImages(Ref<ImageList>::Share(images));
  }
  // The form got its size before any control was built, so it can be used here: a form height of
  // 5670 and a bar height of 300 put the bar's top at 5370, across the full form width.
  for (auto& [bar, height] : links.docked)
    bar->Move(0, form->Height() - height, form->Width(), height);
  return form;
}

}  // namespace kq::ui
