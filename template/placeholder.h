#pragma once
#include <string>
#include <string_view>

namespace kq::common {

// Whether a cell's text is a placeholder: it holds an opening bracket ("[" or the full-width
// "［") and a closing one ("]" or "］"), anywhere and in either order.
bool IsPlaceholder(std::string_view text);

// The caption of a header placeholder: its text without the first and the last character,
// whatever they are (characters, not bytes). "" for a text of fewer than two characters.
std::string PlaceholderCaption(std::string_view text);

}  // namespace kq::common
