/*
 * Feeds arbitrary bytes to the decompressor, then checks that the same bytes, once compressed, are
 * recognised and decompress to what they were.
 */
#include <algorithm>

#include "base/utility/default_compression_helper.h"
#include "fuzzer.h"
#include "platform/runtime/memory_stream.h"

void QL::Fuzz::TestInput(ByteView input) {
    DefaultCompressionHelper helper;
    Platform::MemoryStream ignored;
    // Arbitrary bytes may fail here, so the result is dropped.
    helper.Decompress(input, ignored);

    Platform::MemoryStream packed;
    Platform::MemoryStream unpacked;
    Require(helper.Compress(input, packed) && helper.IsSupportedCompression(packed.Contents()));
    Require(helper.Decompress(packed.Contents(), unpacked));
    Require(std::ranges::equal(unpacked.Contents(), input));
}
