/*
 * Tests a container that keeps services under names, either as ready instances or as factories,
 * with a key made from the type when no name is given. Each test has a container of its own, and
 * the hook in Shop's destructor tells when the container has let go of a service.
 */
#include "core/service_container.h"

#include "support/checks.h"

namespace QL::Testing {
namespace {

struct IShop {
    virtual ~IShop() = default;
    [[nodiscard]] virtual int Price() const = 0;
};

struct Shop final : IShop {
    ~Shop() override { onEnd(); }
    [[nodiscard]] int Price() const override { return 5; }

    std::function<void()> onEnd = [] {};
};

template <class T>
struct Box {};

TEST(ServiceContainer, ResolvesByNameAndByType) {
    ServiceContainer services;
    const auto shop = std::make_shared<Shop>();
    services.Register(shop);
    services.Register(std::make_shared<Box<int>>());
    services.Register("nothing", nullptr);
    EXPECT_EQ(services.Resolve<Shop>(), shop);
    EXPECT_EQ(services.Resolve<IShop>("Shop"), shop);
    // A template's key is its full name with the argument, whereas Shop is found under its short
    // name.
    EXPECT_TRUE(services.Resolve("QL.Testing.Box<int>"));
    EXPECT_EQ(services.Resolve<Box<char>>(), nullptr);
    EXPECT_EQ(services.Resolve<Shop>("nothing"), nullptr);
    // A service of the wrong type throws, while an absent name or a null service gives null.
    EXPECT_RAISES(services.Resolve<Box<int>>("Shop"), std::bad_cast);

    EXPECT_EQ(FailureOf<DuplicateRegisterServiceException>(
                  [&] { services.Register("Shop", std::make_shared<Shop>()); }),
              "Duplicate key Shop");
    EXPECT_EQ(services.Resolve<Shop>(), shop);
}

TEST(ServiceContainer, CallsAFactoryOnEveryResolve) {
    ServiceContainer services;
    // The counter is shared, so copies of the factory keep one count. The second call removes the
    // factory while it runs, yet its result 2 still arrives.
    services.Register<int>([&services, calls = std::make_shared<int>()] {
        if (++*calls == 2) {
            services.Unregister<int>();
        }
        return std::make_shared<int>(*calls);
    });
    EXPECT_EQ(*services.Resolve<int>(), 1);
    EXPECT_EQ(*services.Resolve<int>(), 2);
    EXPECT_EQ(services.Resolve<int>(), nullptr);
}

TEST(ServiceContainer, EndsItsServicesWhenTheyAreRemovedAndDisposesOnlyOnce) {
    Trace ended;
    ServiceContainer services;
    for (const std::string name : {"z", "b", "a", "m"}) {
        auto shop = std::make_shared<Shop>();
        shop->onEnd = [&, name] {
            ended.push_back(name);
            services.Unregister("a");
        };
        services.Register(name, std::move(shop));
    }
    // Ending b also removes a, whose own hook asks again for a name already gone. That leaves z
    // and m for Dispose, in the order they were registered.
    services.Unregister("b");
    services.Dispose();
    EXPECT_THAT(ended, ElementsAre("b", "a", "z", "m"));

    services.Register<IShop>(std::make_shared<Shop>());
    // Dispose has no effect the second time, so a service registered in between stays.
    services.Dispose();
    EXPECT_EQ(services.Resolve<IShop>()->Price(), 5);
}

}  // namespace
}  // namespace QL::Testing
