#pragma once
#include <string>

#include "platform/ado/connection.h"
#include "platform/ui/form.h"

namespace kq::host {

// Sets the caption of every control of `form` whose tag is a number that LanguageCaption
// lists for `project` and `languageType`. Other controls, and every control when the language
// has no captions, keep theirs. Returns how many captions were set.
int ApplyCaptions(ado::Connection& connection, const std::string& project, ui::Form& form,
                  int languageType);

}  // namespace kq::host
