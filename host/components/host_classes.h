#pragma once
#include "platform/basic/unknown.h"
#include "platform/com/dispatch_object.h"

namespace kq::host {

// New objects of the four host classes, each with a count of one.
Ref<com::DispatchObject> NewClsDataBase();   // Corekit.Cls_DataBase
Ref<com::DispatchObject> NewClassModule();   // hub_Shared.ClassModule
Ref<com::DispatchObject> NewAuth();          // hub_Access.Auth
Ref<com::DispatchObject> NewClsLanguage();   // hub_Locale.cls_Language

}  // namespace kq::host
