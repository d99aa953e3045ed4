#pragma once

#include "base/serialization/framework_serializer.h"
#include "fuzzer.h"
#include "platform/runtime/memory_stream.h"

namespace QL::Fuzz {

/// What the serializer accepts reads back the same once it has been written.
template <class T, class Equal>
void TestRoundTrip(const FrameworkSerializer<T>& serializer, ByteView input, Equal equal) {
    T value;
    Platform::ViewStream stored(input);
    Platform::MemoryStream written;
    // Writing may refuse too: repairing bad UTF-8 makes a text longer.
    if (Accepts<FrameworkException, Platform::EndOfStreamError>([&] {
            value = serializer.Deserialize(stored);
            Require(serializer.Serialize(written, value));
        })) {
        written.SetPosition(0);
        Require(equal(serializer.Deserialize(written), value));
    }
}

}  // namespace QL::Fuzz
