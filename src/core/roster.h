#pragma once

#include <utility>
#include <vector>

#include "base/collections/insertion_ordered_map.h"
#include "base/type_name_pair.h"

namespace QL {

/// The machines or pools of a module, by type and name and in the order they were added.
///
/// One may be destroyed by code that it is running itself. So a retired one leaves the roster at
/// once, but keeps its memory until the next frame's walk, when none of its calls can be open.
template <class Owner>
class Roster {
public:
    using Member = typename Owner::element_type;

    [[nodiscard]] int Count() const { return m_Members.Count(); }

    [[nodiscard]] Member* Find(const TypeNamePair& key) const {
        const Owner* owner = m_Members.Find(key);
        return owner ? owner->get() : nullptr;
    }

    [[nodiscard]] std::vector<Member*> All() const {
        std::vector<Member*> members;
        CopyTo(members);
        return members;
    }

    /// The key must be free.
    Member& Add(TypeNamePair key, Owner member) {
        return *m_Members.Add(std::move(key), std::move(member));
    }

    void Retire(const TypeNamePair& key) { m_Retired.push_back(*m_Members.Take(key)); }

    /// Visits the members of this moment, even those that are retired on the way.
    template <class Visit>
    void WalkFrame(Visit visit) {
        std::exchange(m_Retired, {});
        CopyTo(m_Snapshot);
        for (Member* member : m_Snapshot) {
            visit(*member);
        }
    }

    /// For the module's shutdown, when none of the members' calls is open.
    void Clear() {
        m_Members.Clear();
        std::exchange(m_Retired, {});
    }

private:
    void CopyTo(std::vector<Member*>& members) const {
        members.clear();
        for (const auto& [key, member] : m_Members) {
            members.push_back(member.get());
        }
    }

    InsertionOrderedMap<TypeNamePair, Owner> m_Members;
    std::vector<Owner> m_Retired;
    std::vector<Member*> m_Snapshot;
};

}  // namespace QL
