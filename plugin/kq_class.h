// plugin/: the face to the host (class KQ, ShowA, context probe); uses dialog/, module/, platform.
#pragma once
#include "platform/com/dispatch_object.h"
#include "platform/com/in_process_server.h"

namespace kq::common {

// A new KQ object. Its only member is ShowA(VarUser, VarTitle, varTable, VarCaption
// [, varSysDate [, vLanType]]); the server declares _KQ on it.
Ref<com::DispatchObject> CreateKQ();

// What this deliverable's in-process server is: its identity and the KQ class.
com::ServerDescription DescribeServer();

}  // namespace kq::common
