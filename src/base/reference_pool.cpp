/*
 * Keeps released records for reuse, with a queue and counters per type, in one pool behind one
 * mutex. Acquire takes the oldest spare or makes a record; Release clears the record and queues it
 * under its dynamic type. The queues are changed under the lock, while records are built, cleared
 * and deleted outside it, because their code may call the pool again and the mutex is not
 * recursive.
 */
#include "base/reference_pool.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "platform/runtime/console.h"

namespace QL {

using Platform::Type;

/// Owns records in a queue that is threaded through the records themselves: queueing allocates
/// nothing, and a record can tell at once whether it is queued.
class SpareReferences {
public:
    SpareReferences() = default;
    // A copy would own the same records and delete them a second time.
    SpareReferences(const SpareReferences&) = delete;
    SpareReferences& operator=(const SpareReferences&) = delete;

    ~SpareReferences() {
        while (const IReference* reference = Pop()) {
            delete reference;
        }
    }

    [[nodiscard]] static bool IsSpare(const IReference& reference) { return reference.m_IsSpare; }
    [[nodiscard]] int Count() const { return m_Count; }

    void Push(IReference* reference) {
        reference->m_IsSpare = true;
        (m_Head ? m_Tail->m_NextSpare : m_Head) = reference;
        m_Tail = reference;
        ++m_Count;
    }

    [[nodiscard]] IReference* Pop() {
        IReference* reference = m_Head;
        if (reference) {
            // The link is reset because a record that kept it would drag its old neighbour along
            // when queued last elsewhere. Once the queue is empty m_Tail is stale, but Push tests
            // m_Head first and does not follow it.
            m_Head = std::exchange(reference->m_NextSpare, nullptr);
            reference->m_IsSpare = false;
            --m_Count;
        }
        return reference;
    }

private:
    IReference* m_Head = nullptr;
    IReference* m_Tail = nullptr;
    int m_Count = 0;
};

namespace {

struct ReferenceCollection {
    SpareReferences spares;
    unsigned acquired = 0;
    unsigned released = 0;
    unsigned added = 0;
    unsigned removed = 0;
};

struct Pool {
    // Atomic because it is read without the mutex, and also while Release holds it.
    std::atomic<bool> strictCheck = false;
    std::mutex mutex;
    std::unordered_map<const Type*, ReferenceCollection> collections;
};

// Never destroyed: other statics release their records as the process ends.
Pool& ThePool() {
    static auto& s_Pool = *new Pool;
    return s_Pool;
}

template <class Action>
auto WithCollection(const Type& type, Action action) {
    Pool& pool = ThePool();
    const std::scoped_lock lock(pool.mutex);
    // The lookup creates an empty collection for a type seen for the first time, so Count includes
    // types without spares. The action runs under the lock and must not call anything that locks
    // again.
    return action(pool.collections[&type]);
}

void CheckReferenceType(const Type& type) {
    if (!ThePool().strictCheck) {
        return;
    }
    if (!type.IsClass() || type.IsAbstract()) {
        throw FrameworkException("Reference type is not a non-abstract class type.");
    }
    if (!Platform::TypeOf<IReference>().IsAssignableFrom(type)) {
        throw FrameworkException(Utility::Text::Format("Reference type '{0}' is invalid.", type));
    }
}

IReference* CreateReference(const Type& type) {
    std::unique_ptr<IReference> reference = type.CreateInstance<IReference>();
    if (!reference) {
        throw std::invalid_argument(Platform::Format("Type '{0}' can not be constructed.", type));
    }
    return reference.release();
}

void ClearOrDestroy(IReference* reference) {
    try {
        reference->Clear();
    } catch (...) {
        std::unique_lock lock(ThePool().mutex);
        // A record that is already queued belongs to the pool, so only one that is not gets
        // deleted here. The lock is dropped first, since the destructor may use the pool.
        if (!SpareReferences::IsSpare(*reference)) {
            lock.unlock();
            delete reference;
        }
        throw;
    }
}

}  // namespace

void ReturnToPool::operator()(IReference* reference) const noexcept {
    // Release takes the pointer out of this inner Pooled before it does anything that can throw,
    // so the deleter does not call itself again.
    Platform::Console::Guard([&] { ReferencePool::Release(Pooled<IReference>(reference)); });
}

bool ReferencePool::EnableStrictCheck() {
    return ThePool().strictCheck;
}

void ReferencePool::SetEnableStrictCheck(bool enable) {
    ThePool().strictCheck = enable;
}

int ReferencePool::Count() {
    Pool& pool = ThePool();
    const std::scoped_lock lock(pool.mutex);
    return static_cast<int>(pool.collections.size());
}

std::vector<ReferencePoolInfo> ReferencePool::GetAllReferencePoolInfos() {
    Pool& pool = ThePool();
    const std::scoped_lock lock(pool.mutex);
    std::vector<ReferencePoolInfo> infos;
    infos.reserve(pool.collections.size());
    for (const auto& [type, collection] : pool.collections) {
        // Unsigned subtraction wraps, so the count in use survives an overflow: acquired 2 and
        // released 4294967295 give 3.
        infos.push_back(
            {.Type = type,
             .UnusedReferenceCount = collection.spares.Count(),
             .UsingReferenceCount = static_cast<int>(collection.acquired - collection.released),
             .AcquireReferenceCount = static_cast<int>(collection.acquired),
             .ReleaseReferenceCount = static_cast<int>(collection.released),
             .AddReferenceCount = static_cast<int>(collection.added),
             .RemoveReferenceCount = static_cast<int>(collection.removed)});
    }
    return infos;
}

void ReferencePool::ClearAll() {
    Pool& pool = ThePool();
    // Declared before the lock and thus destroyed after it is released, so the records'
    // destructors run unlocked.
    decltype(pool.collections) dropped;
    const std::scoped_lock lock(pool.mutex);
    dropped.swap(pool.collections);
}

Pooled<IReference> ReferencePool::Acquire(const Type& referenceType) {
    CheckReferenceType(referenceType);
    IReference* spare = TakeSpare(referenceType);
    return Pooled<IReference>(spare ? spare : CreateReference(referenceType));
}

IReference* ReferencePool::TakeSpare(const Type& referenceType) {
    return WithCollection(referenceType, [](ReferenceCollection& collection) {
        IReference* spare = collection.spares.Pop();
        ++collection.acquired;
        // Without a spare the caller makes a new record, which is counted here as added.
        collection.added += spare ? 0 : 1;
        return spare;
    });
}

void ReferencePool::Release(Pooled<IReference> reference) {
    if (!reference) {
        throw FrameworkException("Reference is invalid.");
    }
    IReference* record = reference.release();
    ClearOrDestroy(record);
    WithCollection(Platform::DynamicTypeOf(*record), [&](ReferenceCollection& collection) {
        // Queueing a record twice would hand it to two users, so it is not done even unchecked.
        if (!SpareReferences::IsSpare(*record)) {
            collection.spares.Push(record);
            ++collection.released;
        } else if (EnableStrictCheck()) {
            throw FrameworkException("The reference has been released.");
        }
    });
}

void ReferencePool::Add(const Type& referenceType, int count) {
    CheckReferenceType(referenceType);
    // Owns the new records until they are queued: if a later constructor throws, those already
    // made are deleted and the pool gets none.
    SpareReferences made;
    while (made.Count() < count) {
        made.Push(CreateReference(referenceType));
    }
    WithCollection(referenceType, [&](ReferenceCollection& collection) {
        // Counted before the loop, since each Pop lowers made.Count().
        collection.added += made.Count();
        while (IReference* reference = made.Pop()) {
            collection.spares.Push(reference);
        }
    });
}

void ReferencePool::Remove(const Type& referenceType, int count) {
    CheckReferenceType(referenceType);
    SpareReferences dropped;
    WithCollection(referenceType, [&](ReferenceCollection& collection) {
        // Asking for 5 with 3 spare removes the 3 and counts 3. They are deleted when `dropped`
        // goes out of scope, after the lock is released.
        while (dropped.Count() < count && collection.spares.Count() > 0) {
            dropped.Push(collection.spares.Pop());
        }
        collection.removed += dropped.Count();
    });
}

void ReferencePool::RemoveAll(const Type& referenceType) {
    Remove(referenceType, std::numeric_limits<int>::max());
}

}  // namespace QL
