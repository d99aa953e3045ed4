#pragma once

#include <concepts>
#include <vector>

#include "base/reference.h"
#include "platform/runtime/type.h"

namespace QL {

/// The counters of one record type. They wrap around rather than overflow.
struct ReferencePoolInfo {
    const Platform::Type* Type = nullptr;
    int UnusedReferenceCount = 0;
    int UsingReferenceCount = 0;
    int AcquireReferenceCount = 0;
    int ReleaseReferenceCount = 0;
    int AddReferenceCount = 0;
    int RemoveReferenceCount = 0;
};

/// Spare records, one first-in-first-out queue per concrete type. Any thread may call. A record's
/// own code (constructor, Clear, destructor) never runs under the lock, so it may use the pool.
class ReferencePool {
public:
    ReferencePool() = delete;

    /// With the strict check on, an unsuitable type and a second release throw FrameworkException.
    [[nodiscard]] static bool EnableStrictCheck();
    static void SetEnableStrictCheck(bool enable);

    /// How many record types have a queue.
    [[nodiscard]] static int Count();
    [[nodiscard]] static std::vector<ReferencePoolInfo> GetAllReferencePoolInfos();

    /// Drops every spare record and every counter. Records in use stay good.
    static void ClearAll();

    template <std::derived_from<IReference> T>
    [[nodiscard]] static Pooled<T> Acquire() {
        IReference* spare = TakeSpare(Platform::TypeOf<T>());
        return Pooled<T>(spare ? static_cast<T*>(spare) : new T());
    }

    [[nodiscard]] static Pooled<IReference> Acquire(const Platform::Type& referenceType);

    /// What the end of a Pooled's scope does, for callers who want its failures thrown. A record
    /// whose Clear throws is destroyed.
    static void Release(Pooled<IReference> reference);

    template <std::derived_from<IReference> T>
    static void Add(int count) {
        Add(Platform::TypeOf<T>(), count);
    }

    template <std::derived_from<IReference> T>
    static void Remove(int count) {
        Remove(Platform::TypeOf<T>(), count);
    }

    template <std::derived_from<IReference> T>
    static void RemoveAll() {
        RemoveAll(Platform::TypeOf<T>());
    }

    static void Add(const Platform::Type& referenceType, int count);
    static void Remove(const Platform::Type& referenceType, int count);
    static void RemoveAll(const Platform::Type& referenceType);

private:
    /// Counts an acquisition; null when the caller has to make the record.
    [[nodiscard]] static IReference* TakeSpare(const Platform::Type& referenceType);
};

}  // namespace QL
