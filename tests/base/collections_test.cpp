/*
 * Tests a linked list that reuses its nodes, a multi-value dictionary built on one such list, and
 * a hash map that keeps the order of addition. The dictionary stores the values of each key as a
 * neighbouring run closed by an empty terminal node, so its tests look at the shared list
 * directly. The map is compared with a plain vector over many random steps.
 */
#include <random>

#include "base/collections/multi_dictionary.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using List = FrameworkLinkedList<std::string>;

Trace ValuesOf(const auto& range) {
    Trace values;
    std::ranges::copy(range, std::back_inserter(values));
    return values;
}

TEST(FrameworkLinkedList, InsertsFindsAndRemoves) {
    List list;
    List::Node* b = list.AddLast("b");
    list.AddFirst("x");
    list.AddBefore(b, "a");
    list.AddAfter(b, "x");
    // Lands between b and the x added just before, since both go directly behind b.
    list.AddAfter(b, std::make_unique<List::Node>("c"));
    EXPECT_THAT(ValuesOf(list), ElementsAre("x", "a", "b", "c", "x"));
    EXPECT_EQ(list.FindLast("x"), list.Last());

    EXPECT_TRUE(list.Remove(std::string("x")));
    EXPECT_FALSE(list.Remove(std::string("y")));
    Trace array(5);
    list.CopyTo(array, 1);
    EXPECT_THAT(array, ElementsAre("", "a", "b", "c", "x"));
    // Four values do not fit into the three places from index 2 on.
    EXPECT_THROW(list.CopyTo(array, 2), std::invalid_argument);
}

TEST(FrameworkLinkedList, ReusesEmptiedNodesOldestFirst) {
    List list;
    const List::Node* a = list.AddLast("a");
    const List::Node* b = list.AddLast("b");
    const List::Node* c = list.AddLast("c");
    // Puts c into the cache first; Clear then adds a and b, so they are reused in the order c, a,
    // b. The cache keeps the emptied nodes alive, which is why a can still be inspected below.
    list.RemoveLast();
    list.Clear();
    EXPECT_EQ(list.CachedNodeCount(), 3);
    EXPECT_EQ(a->Value(), "");
    EXPECT_EQ(a->Next(), nullptr);

    // A node brought by the caller leaves the cache alone.
    list.AddFirst(std::make_unique<List::Node>("own"));
    EXPECT_EQ(list.AddLast("1"), c);
    EXPECT_EQ(list.AddLast("2"), a);
    EXPECT_EQ(list.AddLast("3"), b);
    list.RemoveFirst();
    list.ClearCachedNodes();
    EXPECT_EQ(list.CachedNodeCount(), 0);
    EXPECT_THAT(ValuesOf(list), ElementsAre("1", "2", "3"));
}

TEST(FrameworkLinkedList, RefusesMisuse) {
    List list;
    List other;
    EXPECT_FAILS(list.RemoveFirst(), "First is invalid.");
    EXPECT_FAILS(list.RemoveLast(), "Last is invalid.");
    List::Node* foreign = other.AddLast("a");
    EXPECT_THROW(list.Remove(foreign), std::invalid_argument);
    EXPECT_THROW(list.AddBefore(foreign, "b"), std::invalid_argument);
    // The second node is the terminal and lies outside the range, so a range from a node to itself
    // would have no content.
    EXPECT_FAILS(FrameworkLinkedListRange(foreign, foreign), "Range is invalid.");

    auto iterator = other.begin();
    other.AddLast("b");
    // Any change to the list ends its running iterators; they throw instead of moving on.
    EXPECT_THROW(++iterator, std::logic_error);
}

TEST(FrameworkMultiDictionary, KeepsEachKeysValuesTogetherAndInOrder) {
    FrameworkMultiDictionary<std::string, std::string> dictionary;
    dictionary.Add("k1", "a");
    dictionary.Add("k2", "b");
    dictionary.Add("k1", "c");
    // The new value of k1 goes before that key's terminal, not to the end of the list. Terminals
    // are not values, so Count gives 2 and a search for the empty text fails.
    EXPECT_THAT(ValuesOf(*dictionary["k1"].First()->List()), ElementsAre("a", "c", "", "b", ""));
    EXPECT_EQ(dictionary["k1"].Count(), 2);
    EXPECT_FALSE(dictionary.Contains("k1", ""));
    EXPECT_FALSE(dictionary.Remove("k1", "b"));

    Trace seen;
    for (const std::string& value : dictionary["k1"]) {
        // Removing the current value during the loop is allowed here. The value is used after its
        // node is gone, so the iterator has to hold its own copy and already know the next node.
        EXPECT_TRUE(dictionary.Remove("k1", value));
        seen.push_back(value);
    }
    EXPECT_THAT(seen, ElementsAre("a", "c"));
    EXPECT_FALSE(dictionary.Contains("k1"));

    dictionary.Add("k0", "d");
    dictionary.Add("k1", "e");
    dictionary.Add("k0", "f");
    EXPECT_TRUE(dictionary.RemoveAll("k0"));
    EXPECT_FALSE(dictionary.RemoveAll("k0"));
    EXPECT_EQ((*dictionary.begin()).first, "k2");
    // Removing k0 takes its terminal along. The key k1 had lost all its values, so its return put
    // it behind k2 as a new key.
    EXPECT_THAT(ValuesOf(*dictionary["k2"].First()->List()), ElementsAre("b", "", "e", ""));

    dictionary.Clear();
    EXPECT_EQ(dictionary.Count(), 0);
    // A missing key gives an empty range, which can be counted but not iterated.
    EXPECT_EQ(dictionary["k2"].Count(), 0);
    EXPECT_FAILS(dictionary["k2"].begin(), "Range is invalid.");
}

TEST(InsertionOrderedMap, FindsEveryKeyInOrderOfAdditionThroughGrowthAndRemoval) {
    InsertionOrderedMap<int, int> map;
    std::vector<int> order;
    std::mt19937 random(7);
    for (int step = 0; step < 20'000; ++step) {
        // Keys from a small range collide and wrap around the table; removals leave gaps in runs.
        const int key = static_cast<int>(random() % 600);
        const bool isPresent = std::ranges::find(order, key) != order.end();
        // A present key is removed half of the time and otherwise left alone, while an absent one
        // is always added, so about 400 of the 600 keys are present once the numbers settle. A key
        // that returns goes to the end in both the map and the vector.
        if (isPresent && random() % 2 == 0) {
            ASSERT_EQ(map.Take(key), key * 3);
            std::erase(order, key);
        } else if (!isPresent) {
            map.Add(key, key * 3);
            order.push_back(key);
        }
        ASSERT_EQ(map.Count(), std::ssize(order));
    }
    std::vector<int> enumerated;
    for (const auto& [key, value] : map) {
        enumerated.push_back(key);
    }
    EXPECT_EQ(enumerated, order);
    for (int key = 0; key < 600; ++key) {
        const int* found = map.Find(key);
        ASSERT_EQ(found != nullptr, std::ranges::find(order, key) != order.end()) << key;
        EXPECT_TRUE(!found || *found == key * 3);
    }
    // The random keys end at 599, so this one was never added.
    EXPECT_EQ(map.Take(600), std::nullopt);
    map.Clear();
    EXPECT_EQ(std::tuple(map.Count(), map.Contains(order.front())), std::tuple(0, false));
}

}  // namespace
}  // namespace QL::Testing
