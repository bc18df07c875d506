/*
 * Recognises placeholders by their brackets and cuts out their captions, counting in characters
 * because a full-width bracket takes several bytes.
 */
#include "template/placeholder.h"

#include "platform/basic/text.h"

namespace kq::common {

bool IsPlaceholder(std::string_view text) {
  const bool opens = text.find("[") != std::string_view::npos ||
                     text.find("［") != std::string_view::npos;
  const bool closes = text.find("]") != std::string_view::npos ||
                      text.find("］") != std::string_view::npos;
  return opens && closes;
}

std::string PlaceholderCaption(std::string_view text) {
  const int32_t length = Len(text);
  if (length < 2) return {};
  // Mid counts from 1: "[Name]" has length 6, so four characters from the second give "Name".
  return Mid(text, 2, length - 2);
}

}  // namespace kq::common
