/*
 * Hands JSON conversion to a helper that can be replaced at run time. SetJsonHelper puts it into a
 * shared slot, and each conversion fetches it from there inside CallHelper, so a helper has to be
 * set first. The two helpers defined here call the same platform functions and differ only in the
 * plainRecordsOnly option.
 */
#include "base/utility/json.h"

#include "base/utility/helper_call.h"
#include "platform/runtime/json.h"
#include "platform/runtime/shared_slot.h"
#include "platform/runtime/type_registry.h"

namespace QL {
namespace {

Platform::SharedSlot<IJsonHelper> s_JsonHelper;

// The caller gets a share in the ownership, so a helper replaced during a call lives until that
// call is done.
std::shared_ptr<IJsonHelper> JsonHelper() {
    auto helper = s_JsonHelper.Get();
    return helper ? helper : throw FrameworkException("JSON helper is invalid.");
}

}  // namespace

QL_REGISTER_TYPE(DefaultJsonHelper);
QL_REGISTER_TYPE(FullJsonHelper);

std::string DefaultJsonHelper::ToJson(Platform::ObjectRef object) {
    return Platform::ToJsonText(object, {.plainRecordsOnly = true});
}

std::any DefaultJsonHelper::ToObject(const Platform::Type& objectType, std::string_view json) {
    return Platform::FromJsonText(objectType, json, {.plainRecordsOnly = true});
}

std::string FullJsonHelper::ToJson(Platform::ObjectRef object) {
    return Platform::ToJsonText(object);
}

std::any FullJsonHelper::ToObject(const Platform::Type& objectType, std::string_view json) {
    return Platform::FromJsonText(objectType, json);
}

void Utility::Json::SetJsonHelper(std::shared_ptr<IJsonHelper> helper) {
    s_JsonHelper.Set(std::move(helper));
}

std::string Utility::Json::ToJson(Platform::ObjectRef object) {
    return CallHelper("Can not convert to JSON with exception '{0}'.",
                      [&] { return JsonHelper()->ToJson(object); });
}

// The type of the answer is not checked here; the template overload does that with any_cast.
std::any Utility::Json::ToObject(const Platform::Type& objectType, std::string_view json) {
    return CallHelper("Can not convert to object with exception '{0}'.",
                      [&] { return JsonHelper()->ToObject(objectType, json); });
}

}  // namespace QL
