#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/ui/control.h"

namespace kq::ui {

class Form;

// A dialog layout as text. One item per line; blank lines and lines starting with "#" are
// comments. The first item is the form, the others its controls in order:
//
//   form frmMonthSheet Caption="考勤月报表" Width=6240 Height=5670 Border=fixed-single ...
//   label Lbl_Year Left=165 Top=270 Width=540 Height=180 Caption="年份：" ForeColor=#0000FF
//
// An item is a kind, a name, then settings KEY=VALUE separated by blanks. A value is a word
// without blanks or a text in double quotes, where \" and \\ stand for " and \. The keys each
// kind accepts are listed at the top of the layout files in resources/layouts.
struct KQ_API LayoutItem {
  std::string kind;  // "form", "label", "text-box", ...
  std::string name;
  std::map<std::string, std::string> settings;
  int line = 0;  // from 1
};

// Names the line and what is wrong with it.
class KQ_API LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits the text into items; raises LayoutError for a line it cannot read.
KQ_API std::vector<LayoutItem> ParseLayout(std::string_view text);

// Builds the form with all its controls, unloaded and hidden. Raises LayoutError for an
// unknown kind or key, a value of the wrong form, a duplicate name, a spin control's buddy
// that is not a text box of the layout, or a tree view's image list that is not an image list
// of the layout.
KQ_API Ref<Form> BuildForm(std::string_view layoutText);

}  // namespace kq::ui
