/*
 * Checks run-time type descriptions against a small hierarchy declared here: names, assignability,
 * and creation by registered name. The types differ in one trait each, such as a virtual base, a
 * private base or a missing override. The macros run before any test, so the registry tests rely
 * on them without a set-up step.
 */
#include "platform/runtime/type_registry.h"
#include "support/checks.h"

namespace Zoo {
namespace {

struct IAnimal {
    virtual ~IAnimal() = default;
    [[nodiscard]] virtual int Legs() const = 0;
};

struct Named {
    virtual ~Named() = default;
    std::string name = "Tom";
};

// Leaves Legs() pure, so it can be registered but not instantiated; CreateInstance then gives null
// instead of throwing.
struct Invertebrate : IAnimal {};

struct Cat final : Named, virtual IAnimal {
    [[nodiscard]] int Legs() const override { return 4; }
};

struct Secretive final : private Named {};

template <class T>
struct Cage {};

QL_REGISTER_TYPE(Cat);
// The repeat is deliberate: TypesOf("Main") must still list Cat once.
QL_REGISTER_TYPE(Cat);
QL_REGISTER_TYPE(Invertebrate);

}  // namespace
}  // namespace Zoo

namespace QL::Testing {
namespace {

using namespace Platform;

TEST(Type, HasDottedNames) {
    EXPECT_EQ(TypeOf<Zoo::Cat>().FullName(), "Zoo.Cat");
    const Type& cage = TypeOf<Zoo::Cage<Zoo::Cat>>();
    EXPECT_EQ(cage.Namespace(), "Zoo");
    EXPECT_EQ(cage.Name(), "Cage<Zoo.Cat>");
    EXPECT_TRUE(cage.IsGeneric());
    EXPECT_EQ(TypeOf<int>().Namespace(), "");
}

TEST(Type, KnowsBasesAndInterfacesWithoutBeingTold) {
    EXPECT_TRUE(TypeOf<Zoo::IAnimal>().IsAssignableFrom(TypeOf<Zoo::Cat>()));
    EXPECT_FALSE(TypeOf<Zoo::Cat>().IsAssignableFrom(TypeOf<Zoo::IAnimal>()));
    // Private inheritance allows no outside conversion to Named, so it does not count as
    // assignable.
    EXPECT_FALSE(TypeOf<Zoo::Named>().IsAssignableFrom(TypeOf<Zoo::Secretive>()));
    EXPECT_TRUE(TypeOf<Zoo::IAnimal>().IsInterface());
    EXPECT_FALSE(TypeOf<Zoo::Invertebrate>().IsInterface());
}

TEST(TypeRegistry, CreatesByNameThroughAnyBase) {
    const Type* cat = TypeRegistry::Find("Zoo.Cat");
    ASSERT_EQ(cat, &TypeOf<Zoo::Cat>());
    EXPECT_EQ(cat->CreateInstance<Zoo::IAnimal>()->Legs(), 4);
    EXPECT_EQ(cat->CreateInstance<Zoo::Named>()->name, "Tom");
    EXPECT_RAISES(cat->CreateInstance<IReference>(), std::bad_cast);
    EXPECT_EQ(TypeRegistry::Find("Zoo.Invertebrate")->CreateInstance<Zoo::IAnimal>(), nullptr);

    // Named could be constructed, but it was not registered.
    EXPECT_EQ(TypeRegistry::Find("Zoo.Named"), nullptr);
    EXPECT_EQ(std::ranges::count(TypeRegistry::TypesOf("Main"), cat), 1);
}

}  // namespace
}  // namespace QL::Testing
