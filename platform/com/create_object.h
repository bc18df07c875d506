#pragma once
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/basic/variant.h"
#include "platform/com/dispatch.h"

namespace kq::com {

// Creates an object by ProgID (letter case ignored): first among the classes this
// process registered with RegisterProcessClass, then in the registry file (see registry.h),
// whose in-process server library is loaded once per process and kept.
// Raises 429 "ActiveX component can't create object" for an unknown ProgID; when the
// registry names a library that cannot be loaded or lacks its entry points, the
// description names the library and the loader's message.
KQ_API Ref<IDispatch> CreateObject(const std::string& progId);

using ProcessClassFactory = std::function<Ref<IDispatch>()>;

// Makes a class of this process creatable by ProgID, replacing an earlier one of the
// same ProgID. The spreadsheet application registers "Excel.Application" this way.
KQ_API void RegisterProcessClass(const std::string& progId, const Guid& clsid,
                                 ProcessClassFactory factory);
KQ_API void UnregisterProcessClass(const std::string& progId);

// GetIDsOfNames and Invoke in one step. Raises 91 for an empty object, 438 for an object
// that is not an IDispatch or lacks the member.
KQ_API Variant CallByName(const Ref<IDispatch>& obj, const std::string& name, InvokeKind kind,
                          std::span<Arg> args = {});
KQ_API Variant CallByName(const Ref<IDispatch>& obj, const std::string& name, InvokeKind kind,
                          std::initializer_list<Arg> args);

// The object a value holds, as IDispatch: raises 424 "Object required" when the value is no
// object (Empty, Null, a number, a text), 91 when it is Nothing, 438 when the object does
// not offer IDispatch.
KQ_API Ref<IDispatch> AsDispatch(const Variant& value);

}  // namespace kq::com
