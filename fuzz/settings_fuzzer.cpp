/*
 * Checks that accepted settings survive being written and read again.
 */
#include "core/setting/default_setting.h"
#include "serializer_round_trip.h"

void QL::Fuzz::TestInput(ByteView input) {
    TestRoundTrip(Setting::DefaultSettingSerializer(), input, std::equal_to());
}
