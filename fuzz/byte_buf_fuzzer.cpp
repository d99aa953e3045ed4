/*
 * Drives ByteBuf's read functions with arbitrary bytes, where the input supplies both the choice
 * of reads and the data they parse. A SerializationException is an accepted end of a run.
 */
#include "base/serialization/byte_buf.h"
#include "fuzzer.h"

namespace QL {
namespace {

/// Each byte that is read chooses the read that follows.
void ReadAll(ByteBuf& buffer, int depth) {
    while (const auto choice = buffer.TryReadByte()) {
        ByteBuf inner;
        // A byte of 22 gives 22 % 12 = 10, for example, and reads a segment.
        switch (*choice % 12) {
            case 0: buffer.ReadShort(); break;
            case 1: buffer.ReadUint(); break;
            case 2: buffer.ReadUint_Unsafe(); break;
            case 3: buffer.ReadSint(); break;
            case 4: buffer.ReadSlong(); break;
            case 5: buffer.ReadLongAsNumber(); break;
            case 6: buffer.ReadMatrix4x4(); break;
            case 7: buffer.ReadString(); break;
            case 8: buffer.ReadBytes(); break;
            case 9: buffer.SkipBytes(); break;
            case 10: buffer.ReadSegment(inner); break;
            default: std::ignore = buffer.TryDeserializeInplaceByteBuf(1 << 20, inner); break;
        }
        // Only the last two cases pass inner to a read. The limit bounds the recursion on nested
        // buffers: the outermost call has depth 0 and the deepest 8.
        if (depth < 8) {
            ReadAll(inner, depth + 1);
        }
    }
}

}  // namespace

void Fuzz::TestInput(ByteView input) {
    ByteBuf buffer(Bytes(input.begin(), input.end()));
    Accepts<SerializationException>([&] { ReadAll(buffer, 0); });
}

}  // namespace QL
