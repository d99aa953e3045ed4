#pragma once

#include <map>
#include <string>

#include "platform/runtime/bytes.h"

namespace QL::Sample {

/// Contents by name.
using Files = std::map<std::string, Bytes>;

/// A stored entry can be read from any position at once, which a package's containers need.
enum class ZipMethod { Store, Deflate };

/// The same files always give the same bytes. There has to be at least one.
[[nodiscard]] Bytes MakeZip(const Files& files, ZipMethod method = ZipMethod::Deflate);

}  // namespace QL::Sample
