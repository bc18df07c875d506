#include "platform/com/dispatch.h"

#include "platform/com/class_factory.h"
#include "platform/com/type_info.h"

namespace kq::com {

// The well-known identifiers, constant-initialised so that static objects of other
// libraries may use them.
namespace {
constexpr Guid kIidDispatch = {{0x00, 0x02, 0x04, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid kIidClassFactory = {{0, 0, 0, 0x01, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid kIidProvideTypeInfo = {{0xB1, 0x96, 0xB2, 0x83, 0xBA, 0xB4, 0x10, 0x1A, 0xB6, 0x9C,
                                       0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
}  // namespace

const Guid& IDispatch::Iid() { return kIidDispatch; }
const Guid& IClassFactory::Iid() { return kIidClassFactory; }
const Guid& IProvideTypeInfo::Iid() { return kIidProvideTypeInfo; }

}  // namespace kq::com
