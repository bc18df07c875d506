/*
 * Provides the host's language object, whose two methods are called by name with loosely typed
 * arguments. Each lambda converts and checks its arguments, then leaves the work to ApplyCaptions
 * or ReplacePlaceholders.
 */
#include <string>
#include <vector>

#include "host/components/host_classes.h"
#include "host/components/language_captions.h"
#include "host/text/replace_res.h"
#include "platform/basic/runtime_error.h"

namespace kq::host {
namespace {

constexpr int kMaxPlaceholders = 99;  // two digits

class ClsLanguage : public com::DispatchObject {
 public:
  ClsLanguage() {
    // LoadControlInfo(connection, project, form, languageType).
    AddMethod("LoadControlInfo", com::Arity{4, 0}, [](std::span<com::Arg> args) -> Variant {
      auto connection = QueryAs<ado::Connection>(com::ArgAt(args, 0).ToObject());
      auto form = QueryAs<ui::Form>(com::ArgAt(args, 2).ToObject());
      // An object of the wrong kind leaves its reference empty, so both are tested before being
      // dereferenced below.
      if (!connection || !form) throw RuntimeError(ErrorNumber::kTypeMismatch);
      ApplyCaptions(*connection, com::ArgAt(args, 1).ToString(), *form,
                    com::ArgAt(args, 3).ToInt16());
      return {};
    });
    // ReplaceRes(text, n, value 1, ..., value n).
    AddMethod("ReplaceRes", com::Arity{2, com::Arity::kAny},
              [](std::span<com::Arg> args) -> Variant {
                const int n = com::ArgAt(args, 1).ToInt16();
                // With n = 2 at least four arguments are needed: the text, the count and two
                // values. Surplus ones are ignored. The test for a negative n must stay: cast to
                // size_t, -1 plus 2 wraps to 1 and would pass the size check.
                if (n < 0 || n > kMaxPlaceholders || args.size() < static_cast<size_t>(n) + 2)
                  throw RuntimeError(ErrorNumber::kInvalidCall,
                                     "Invalid procedure call or argument: ReplaceRes was told of " +
                                         std::to_string(n) + " values and given " +
                                         std::to_string(args.size() - 2));
                std::vector<std::string> values;
                for (int i = 0; i < n; ++i) values.push_back(com::ArgAt(args, 2 + i).ToString());
                return Variant(ReplacePlaceholders(com::ArgAt(args, 0).ToString(), values));
              });
  }
};

}  // namespace

Ref<com::DispatchObject> NewClsLanguage() {
  return Ref<com::DispatchObject>::Adopt(new ClsLanguage());
}

}  // namespace kq::host
