/*
 * Gives the fields of the settings structures the names by which the type builder knows them, and
 * holds the one PublishSettings object that the rest of the layer reads. Nested structures are
 * described by their own Describe methods.
 */
#include "varo/publish_settings.h"

#include "platform/runtime/type_builder.h"

namespace VARO {

void WebAddresses::Describe(Platform::TypeBuilder& type) {
    type.Field("lan", &WebAddresses::lan).Field("wan", &WebAddresses::wan);
    type.Field("wanTest", &WebAddresses::wanTest);
}

void StoreSettings::Describe(Platform::TypeBuilder& type) {
    type.Field("androidPage", &StoreSettings::androidPage)
        .Field("iosReviewPage", &StoreSettings::iosReviewPage)
        .Field("iosAppId", &StoreSettings::iosAppId);
}

// The quoted names are separate from the members: Token is known as "appToken". Renaming a member
// leaves existing settings valid, but changing the text does not.
void AttributionDefine::Describe(Platform::TypeBuilder& type) {
    type.Field("appToken", &AttributionDefine::Token)
        .Field("eventTokens", &AttributionDefine::EventTokens);
}

void AdMediationDefine::Describe(Platform::TypeBuilder& type) {
    type.Field("sdkKey", &AdMediationDefine::SdkKey)
        .Field("rewardedAdUnitId", &AdMediationDefine::RewardedAdUnitId);
}

void CustomerServiceDefine::Describe(Platform::TypeBuilder& type) {
    using Self = CustomerServiceDefine;
    type.Field("appKey", &Self::AppKey).Field("domain", &Self::Domain);
    type.Field("androidAppId", &Self::Android_AppId).Field("iosAppId", &Self::iOS_AppId);
}

void PublishSettings::Describe(Platform::TypeBuilder& type) {
    type.Field("accountService", &PublishSettings::accountService)
        .Field("accountAnswerLimit", &PublishSettings::accountAnswerLimit)
        .Field("stores", &PublishSettings::stores)
        .Field("attribution", &PublishSettings::attribution)
        .Field("adMediation", &PublishSettings::adMediation)
        .Field("customerService", &PublishSettings::customerService);
}

PublishSettings& GetPublishSettings() {
    // Made on the first call and never deleted, so the reference stays valid even while other
    // static objects are destroyed at exit. Callers share this one mutable object, and no lock
    // guards its fields.
    static auto& s_Settings = *new PublishSettings;
    return s_Settings;
}

}  // namespace VARO
