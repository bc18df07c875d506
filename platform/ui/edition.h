#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/api.h"

namespace kq::ui {

// The edition of the string tables that the user interface shows.
enum class Edition { Simplified, Traditional };

// Reads one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// KQ_EDITION ("simplified" or "traditional", letter case ignored) decides when set to one of
// these; otherwise the first set and non-empty of LC_ALL, LC_MESSAGES, LANG and LANGUAGE (its
// first entry) is the interface language, and a Traditional Chinese one selects Traditional.
KQ_API Edition ChooseEdition(const EnvironmentLookup& lookup);
// Whether a locale name is Traditional Chinese: zh with the script Hant, or zh with region
// TW, HK or MO and no script Hans ("zh_TW.UTF-8", "zh-Hant", "zh_HK@x", letter case ignored).
KQ_API bool IsTraditionalChineseLocale(std::string_view locale);

// The edition in use in this process: the one set with SetEdition, else ChooseEdition on the
// process environment (read at each call).
KQ_API Edition CurrentEdition();
// Fixes the edition for the whole process (for scripted runs); nullopt returns to the
// environment's choice.
KQ_API void SetEdition(std::optional<Edition> edition);

}  // namespace kq::ui
