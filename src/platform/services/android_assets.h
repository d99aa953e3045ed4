#pragma once

#include <memory>
#include <string>

#include "platform/runtime/bytes.h"

namespace QL::Platform {

/// A file of the application package, read forwards. It serves one thread at a time, throws when
/// it fails, and is closed by its destruction.
class IAndroidInputStream {
public:
    virtual ~IAndroidInputStream() = default;

    /// The bytes that are left.
    [[nodiscard]] virtual std::int64_t Available() const = 0;

    /// Both may do less than they are asked for, and answer how much. Reading answers -1 at the
    /// end.
    [[nodiscard]] virtual std::int64_t Read(ByteSpan buffer) = 0;
    [[nodiscard]] virtual std::int64_t Skip(std::int64_t count) = 0;

    /// Back to the start.
    virtual void Reset() = 0;
};

/// Any thread may call.
class IAndroidAssetManager {
public:
    virtual ~IAndroidAssetManager() = default;

    /// `name` is relative to the package's "assets/". Null when there is no such file.
    [[nodiscard]] virtual std::unique_ptr<IAndroidInputStream> Open(const std::string& name) = 0;
};

/// The way to the package's files on an Android host, which leads through its current activity.
class IAndroidAssets {
public:
    virtual ~IAndroidAssets() = default;

    [[nodiscard]] virtual bool HasCurrentActivity() const = 0;

    /// Null when the activity has none.
    [[nodiscard]] virtual IAndroidAssetManager* GetAssets() = 0;
};

}  // namespace QL::Platform
