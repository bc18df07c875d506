#include "host/components/host_classes.h"
#include "host/text/ini_file.h"
#include "host/text/replace_res.h"

namespace kq::host {
namespace {

class ClassModule : public com::DispatchObject {
 public:
  ClassModule() {
    // GetIniString(section, key, file): the stored text, empty when absent.
    AddMethod("GetIniString", com::Arity{3, 0}, [](std::span<com::Arg> args) -> Variant {
      return ReadIniString(com::ArgAt(args, 2).ToString(), com::ArgAt(args, 0).ToString(),
                           com::ArgAt(args, 1).ToString());
    });
    // writeinifile(section, key, value, file): True once stored.
    AddMethod("writeinifile", com::Arity{4, 0}, [](std::span<com::Arg> args) -> Variant {
      WriteIniString(com::ArgAt(args, 3).ToString(), com::ArgAt(args, 0).ToString(),
                     com::ArgAt(args, 1).ToString(), com::ArgAt(args, 2).ToString());
      return Variant(true);
    });
    // GetTimerInStr(text, what): how often `what` occurs in `text`.
    AddMethod("GetTimerInStr", com::Arity{2, 0}, [](std::span<com::Arg> args) -> Variant {
      return Variant(static_cast<int32_t>(
          CountOccurrences(com::ArgAt(args, 0).ToString(), com::ArgAt(args, 1).ToString())));
    });
  }
};

}  // namespace

Ref<com::DispatchObject> NewClassModule() {
  return Ref<com::DispatchObject>::Adopt(new ClassModule());
}

}  // namespace kq::host
