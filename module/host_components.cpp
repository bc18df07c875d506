/*
 * Calls the host's automation objects by method name, packing the arguments into com::Arg arrays
 * in the position the host expects. The factories create an object from its ProgID, while
 * ReplaceResInContext reuses the one already held in the report context. Calls that need the
 * connection, user or title go through ContextRefs: it copies them out of the context, lends them
 * to the host by reference and stores them back afterwards. The context must therefore be filled
 * before such a call.
 */
#include "module/host_components.h"

#include "module/report_context.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/tree_view.h"

// GCC 12 reports the empty Variant moved into each com::Arg as "may be used uninitialized"
// (a known false positive with std::variant holding a std::string).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace kq::common {

using com::Arg;
using com::CallByName;
using com::InvokeKind;

namespace {

// The context's fields the host takes by reference, passed as variables whose final
// values go back into the context, as module variables passed ByRef do.
struct ContextRefs {
  Variant connection;
  Variant user;
  Variant title;
  // Takes a snapshot, so build it right before the call: WriteBack overwrites whatever else
  // changed these three fields in between.
  ContextRefs() {
    ReportContext& ctx = Context();
    connection = Variant(ctx.Connection);
    user = Variant(ctx.User);
    title = Variant(ctx.Title);
  }
  void WriteBack() {
    ReportContext& ctx = Context();
    // The order matters on failure: if a conversion throws, the fields after it keep their former
    // context values.
    ctx.Connection = QueryAs<ado::Connection>(connection.ToObject());
    ctx.User = user.ToString();
    ctx.Title = title.ToString();
  }
  // Runs the host's call; what it left in the variables goes back into the context also
  // when it fails, while the call's own failure is the one reported.
  template <class Call>
  void Around(Call&& call) {
    try {
      call();
    } catch (...) {
      try {
        WriteBack();
      } catch (const RuntimeError&) {
      }
      // Rethrows the host call's exception, which is the current one again once the inner handler
      // has ended.
      throw;
    }
    // Stands outside the try, so a failed write-back after a successful call reaches the caller
    // and is not attempted twice.
    WriteBack();
  }
};

}  // namespace

SharedUtility SharedUtility::Create() {
  return SharedUtility(com::CreateObject("hub_Shared.ClassModule"));
}

std::string SharedUtility::GetIniString(const std::string& section, const std::string& key,
                                        const std::string& file) {
  // A by-reference argument needs a variable; what the host leaves in this one is dropped and
  // `file` stays unchanged.
  Variant path(file);
  Arg args[] = {Arg::ByVal(section), Arg::ByVal(key), Arg::ByRef(path)};
  return CallByName(obj_, "GetIniString", InvokeKind::Method, args).ToString();
}

void SharedUtility::WriteIniFile(const std::string& section, const std::string& key,
                                 const std::string& value, const std::string& file) {
  Variant path(file);
  Arg args[] = {Arg::ByVal(section), Arg::ByVal(key), Arg::ByVal(value), Arg::ByRef(path)};
  CallByName(obj_, "writeinifile", InvokeKind::Method, args);
}

int32_t SharedUtility::GetTimerInStr(const std::string& text, const std::string& part) {
  Arg args[] = {Arg::ByVal(text), Arg::ByVal(part)};
  return CallByName(obj_, "GetTimerInStr", InvokeKind::Method, args).ToInt32();
}

AccessAuth AccessAuth::Create(const std::string& progId) {
  return AccessAuth(com::CreateObject(progId));
}

void AccessAuth::InitMainTree(ui::TreeView& tree) {
  ContextRefs refs;
  // The connection comes first here but fourth in EmployeeNode, after user and title.
  Arg args[] = {Arg::ByRef(refs.connection), Arg::ByVal(Ref<ui::TreeView>::Share(&tree)),
                Arg::ByRef(refs.user), Arg::ByRef(refs.title), Arg::ByVal(false)};
  refs.Around([&] { CallByName(obj_, "InitMainTree", InvokeKind::Method, args); });
}

EmployeeNodeResult AccessAuth::EmployeeNode(const std::string& sql, ui::ListBox& list) {
  ContextRefs refs;
  Variant query(sql);
  // Text and count are outputs, started as an empty string and a 32-bit zero for the host to fill.
  Variant text{std::string()};
  Variant count{int32_t{0}};
  Variant dimission(Context().IsDimission);
  // Positions carry the meaning: the three Missing arguments hold places 9 to 11 so that
  // `dimission` lands in place 12. Its final value is not stored in the context.
  Arg args[] = {Arg::ByRef(query),      Arg::ByRef(refs.user),
                Arg::ByRef(refs.title), Arg::ByRef(refs.connection),
                Arg::ByRef(text),       Arg::ByRef(count),
                Arg::ByVal(Ref<ui::ListBox>::Share(&list)),
                Arg::ByVal(int16_t{5}), Arg::Missing(),
                Arg::Missing(),         Arg::Missing(),
                Arg::ByRef(dimission)};
  refs.Around([&] { CallByName(obj_, "EmployeeNode", InvokeKind::Method, args); });
  // Reached only when the call and the write-back both succeeded, so a failure yields no partial
  // result.
  return {text.ToString(), count.ToInt32()};
}

LanguageComponent LanguageComponent::Create() {
  return LanguageComponent(com::CreateObject("hub_Locale.cls_Language"));
}

void LanguageComponent::LoadControlInfo(const std::string& name, ui::Form& form) {
  ContextRefs refs;
  Variant dialog(Ref<ui::Form>::Share(&form));
  // A copy passed by reference: a change the host makes to it does not reach the context's
  // LanguageType.
  Variant language(Context().LanguageType.value());
  Arg args[] = {Arg::ByRef(refs.connection), Arg::ByVal(name), Arg::ByRef(dialog),
                Arg::ByRef(language)};
  refs.Around([&] { CallByName(obj_, "LoadControlInfo", InvokeKind::Method, args); });
}

std::string LanguageComponent::ReplaceRes(const std::string& text,
                                          const std::vector<std::string>& values) {
  std::vector<Arg> args;
  args.push_back(Arg::ByVal(text));
  // The number of values precedes them as a 16-bit integer: for two values the host gets text, 2,
  // first, second.
  args.push_back(Arg::ByVal(Int16::From(static_cast<int64_t>(values.size())).value()));
  for (const std::string& v : values) args.push_back(Arg::ByVal(v));
  return CallByName(obj_, "ReplaceRes", InvokeKind::Method, args).ToString();
}

std::string ReplaceResInContext(const std::string& text, const std::vector<std::string>& values) {
  const Ref<com::IDispatch>& language = Context().Language;
  if (!language) throw RuntimeError(ErrorNumber::kObjectNotSet);
  // The temporary wrapper holds its own Ref to the context's component; no new one is created.
  return LanguageComponent(language).ReplaceRes(text, values);
}

}  // namespace kq::common
