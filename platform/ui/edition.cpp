/*
 * Picks the edition of the string tables. CurrentEdition returns the one stored by SetEdition if
 * there is one; otherwise it gives ChooseEdition a lookup over the process environment.
 * ChooseEdition tries the override variable first and then judges a single locale name by its
 * subtags.
 */
#include "platform/ui/edition.h"

#include <cstdlib>
#include <vector>

#include "platform/basic/text.h"

namespace kq::ui {
namespace {

// "zh_Hant_TW.UTF-8@x" -> {"zh", "hant", "tw"}: lower case, without encoding and modifier.
std::vector<std::string> Subtags(std::string_view locale) {
  // Without either character this is npos, and substr then takes the whole name.
  size_t end = locale.find_first_of(".@");
  std::string base = LCase(locale.substr(0, end));
  std::vector<std::string> parts;
  std::string part;
  for (char c : base) {
    if (c == '_' || c == '-') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no separator after it, so it is added here; an empty locale therefore gives
  // one empty part.
  parts.push_back(part);
  return parts;
}

std::optional<Edition>& Fixed() {
  static std::optional<Edition> fixed;
  return fixed;
}

}  // namespace

bool IsTraditionalChineseLocale(std::string_view locale) {
  auto parts = Subtags(locale);
  if (parts.empty() || parts[0] != "zh") return false;
  // A region only counts once no script has decided: "zh_Hans_HK" returns false at "hans" before
  // "hk" is seen.
  bool traditionalRegion = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == "hant") return true;
    if (parts[i] == "hans") return false;
    if (parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") traditionalRegion = true;
  }
  return traditionalRegion;
}

Edition ChooseEdition(const EnvironmentLookup& lookup) {
  // Any other value of the override falls through to the locale variables.
  if (auto forced = lookup("KQ_EDITION")) {
    std::string value = LCase(*forced);
    if (value == "traditional") return Edition::Traditional;
    if (value == "simplified") return Edition::Simplified;
  }
  // The first non-empty variable settles it, even if it is not Chinese: LC_ALL "C" with LANG
  // "zh_TW" gives Simplified.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
    auto value = lookup(name);
    if (!value || value->empty()) continue;
    std::string_view locale = *value;
    // LANGUAGE is a list of preferences; the first one is the language shown.
    if (std::string_view(name) == "LANGUAGE") locale = locale.substr(0, locale.find(':'));
    return IsTraditionalChineseLocale(locale) ? Edition::Traditional : Edition::Simplified;
  }
  return Edition::Simplified;
}

Edition CurrentEdition() {
  if (auto fixed = Fixed()) return *fixed;
  return ChooseEdition([](std::string_view name) -> std::optional<std::string> {
    // getenv needs a null-terminated name, which a string_view does not promise, hence the copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  });
}

void SetEdition(std::optional<Edition> edition) { Fixed() = edition; }

}  // namespace kq::ui
