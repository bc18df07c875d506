/*
 * Reads one project's captions in one language into a map keyed by tag, then walks the form once
 * and looks up each control's tag there.
 */
#include "host/components/language_captions.h"

#include <charconv>
#include <map>

namespace kq::host {

int ApplyCaptions(ado::Connection& connection, const std::string& project, ui::Form& form,
                  int languageType) {
  auto rows = connection.Execute(
      "SELECT Tag, Caption FROM LanguageCaption WHERE Project = ? AND LanguageType = ?",
      {project, std::to_string(languageType)});
  std::map<int, std::string> captions;
  // emplace keeps the first caption if a tag comes back twice.
  for (; !rows->Eof(); rows->MoveNext())
    captions.emplace(rows->Fields("Tag").ToInt32(), rows->Fields("Caption").ToString());

  int set = 0;
  for (const auto& control : form.Controls()) {
    const std::string& tag = control->Tag();
    int number = 0;
    auto [end, ec] = std::from_chars(tag.data(), tag.data() + tag.size(), number);
    // The whole tag must be a number that fits an int: "1004" passes, "1004a" and "99999999999" do
    // not.
    if (tag.empty() || ec != std::errc() || end != tag.data() + tag.size()) continue;
    auto caption = captions.find(number);
    if (caption == captions.end()) continue;
    control->SetCaption(caption->second);
    ++set;
  }
  return set;
}

}  // namespace kq::host
