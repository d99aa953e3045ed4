/*
 * Sends records to JSON text and back, and checks the exact text, the error messages and the
 * limits. ToJson and ToObject pass the work to the helper given to SetJsonHelper and fail when
 * there is none. A record's Describe names the fields that take part. What a helper throws is
 * wrapped in a message that names the direction of the conversion, unless it is a
 * FrameworkException.
 */
#include "base/utility/json.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/runtime/json.h"
#include "platform/runtime/math.h"
#include "platform/runtime/type_builder.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Utility::Json;

// Stored in an unsigned byte and written as its number. The range 0 to 255 is why 256 and -1 are
// refused below.
enum class Rank : std::uint8_t { Low, High = 200 };

struct Node {
    // The order of these calls is the order of the keys in the expected text, so moving one
    // changes the output.
    static void Describe(Platform::TypeBuilder& type) {
        type.Field("name", &Node::name).Field("rank", &Node::rank).Field("id", &Node::id);
        type.Field("at", &Node::at).Field("flags", &Node::flags).Field("note", &Node::note);
        type.Field("children", &Node::children);
    }

    friend bool operator==(const Node&, const Node&) = default;

    // A default other than the empty string shows that a missing key leaves the member as it was
    // constructed.
    std::string name = "unnamed";
    Rank rank = Rank::Low;
    std::int64_t id = 0;
    Platform::Vector2 at = {};
    // std::vector<bool> hands out proxies instead of bool references, so code that fills elements
    // by reference needs another way for it.
    std::vector<bool> flags;
    // No value is written as null, while a present but empty string is written as "".
    std::optional<std::string> note;
    std::vector<Node> children;
};

using Scores = std::map<std::string, std::vector<float>>;

struct Board {
    static void Describe(Platform::TypeBuilder& type) { type.Field("scores", &Board::scores); }

    Scores scores;
};

struct ThrowingHelper final : IJsonHelper {
    std::string ToJson(Platform::ObjectRef /*object*/) override { throw std::range_error("wide"); }
    std::any ToObject(const Platform::Type& /*objectType*/, std::string_view /*json*/) override {
        throw FrameworkException("own");
    }
};

struct MistakenHelper final : IJsonHelper {
    std::string ToJson(Platform::ObjectRef /*object*/) override { return "1"; }
    std::any ToObject(const Platform::Type& /*objectType*/, std::string_view json) override {
        // Returns a string whatever type was asked for, so the cast to int in ToObject<int> fails.
        return std::string(json);
    }
};

TEST(Json, BothHelpersWriteAndReadRecords) {
    // 0.1F must come out as 0.1, short but enough to read back the same float, and the whole
    // number 2 as 2.0.
    const Node node{"根", Rank::High, -(1LL << 60), {0.1F, 2}, {true, false}, "", {Node()}};
    const std::string text =
        R"({"name":"根","rank":200,"id":-1152921504606846976,"at":{"x":0.1,"y":2.0},)"
        R"("flags":[true,false],"note":"","children":[{"name":"unnamed","rank":0,"id":0,)"
        R"("at":{"x":0.0,"y":0.0},"flags":[],"note":null,"children":[]}]})";
    const std::shared_ptr<IJsonHelper> helpers[] = {std::make_shared<DefaultJsonHelper>(),
                                                    std::make_shared<FullJsonHelper>()};
    for (const auto& helper : helpers) {
        SetJsonHelper(helper);
        EXPECT_EQ(ToJson(node), text);
        EXPECT_EQ(ToObject<Node>(text), node);
        // The text starts with a UTF-8 byte order mark and holds an unknown key whose string
        // contains brackets and an escaped quote. Skipping that value by counting brackets alone
        // would stop too early.
        EXPECT_EQ(ToObject<Node>("\xEF\xBB\xBF{\"id\": 3, \"other\": [\"]\\\"[\"]}"),
                  Node{.id = 3});
    }
}

TEST(Json, OnlyTheFullHelperTakesMoreThanPlainRecords) {
    const Scores scores = {{"a", {std::numeric_limits<float>::max(), -INFINITY}}};
    SetJsonHelper(std::make_shared<FullJsonHelper>());
    EXPECT_EQ(ToJson(scores), R"({"a":[3.4028235e+38,"-Infinity"]})");
    EXPECT_EQ(ToObject<Scores>(ToJson(scores)), scores);

    // The second a replaces the first instead of extending it, and the keys come out in the sorted
    // order of the map.
    EXPECT_EQ(ToJson(ToObject<Scores>(R"({"a": [1], "b": [2], "a": [3], "c": []})")),
              R"({"a":[3.0],"b":[2.0],"c":[]})");

    SetJsonHelper(std::make_shared<DefaultJsonHelper>());
    // This board is empty, so the refusal rests on the type of the field and not on its content.
    EXPECT_FAILS(ToJson(Board()),
                 "Can not convert to JSON with exception 'Field 'scores' is not a plain record.'.");
    EXPECT_FAILS(ToJson(scores),
                 "Can not convert to JSON with exception 'The value is not a plain record.'.");
}

TEST(Json, RefusesTextThatIsMalformedOrDoesNotFit) {
    SetJsonHelper(std::make_shared<FullJsonHelper>());
    // Byte positions count from 1 and can lie one past the end: {"id": 1 has 8 bytes and fails at
    // 9. The number 1e999 is too large for a double and is reported at its last digit, byte 12.
    // The explicit length 4 keeps the NUL inside its text. 9223372036854775808 is one above the
    // largest signed 64-bit integer, and 1e39 exceeds a float's limit of about 3.4e38. Indexes in
    // a path start at 0, so children.1 is the second child.
    const std::pair<std::string, std::string> cases[] = {
        {"", "The JSON text is malformed at byte 1."},
        {R"({"id": 1)", "The JSON text is malformed at byte 9."},
        {"{} x", "The JSON text is malformed at byte 4."},
        {std::string("{}\0x", 4), "The JSON text holds a NUL character."},
        {std::string(100'000, '['), "The JSON text is nested too deeply."},
        {R"({"id": 1e999})", "The JSON text is malformed at byte 12."},
        {"null", "The value must be an object."},
        {R"({"rank": 256})", "Field 'rank' is out of range."},
        {R"({"rank": -1})", "Field 'rank' is out of range."},
        {R"({"id": 9223372036854775808})", "Field 'id' is out of range."},
        {R"({"id": 1.5})", "Field 'id' must be an integer."},
        {R"({"at": {"x": 1e39}})", "Field 'at.x' is out of range."},
        {R"({"children": [{}, {"flags": [1]}]})",
         "Field 'children.1.flags.0' must be true or false."},
    };
    for (const auto& [text, problem] : cases) {
        EXPECT_FAILS(ToObject<Node>(text),
                     "Can not convert to object with exception '" + problem + "'.");
    }
}

TEST(Json, TakesNoMoreValuesThanItIsAllowed) {
    // Each array and object is a value beside what it holds; a key that comes again still counts.
    const std::pair<std::string_view, bool> cases[] = {
        {"[0, 0]", true},
        {"[0, 0, 0]", false},
        {R"({"a": {}, "b": []})", true},
        {R"({"a": [[]]})", true},
        {R"({"a": {}, "b": [1]})", false},
        {R"({"a": 1, "a": 2})", true},
        {R"({"a": 1, "a": 2, "a": 3})", false},
        {R"("text")", true},
    };
    // Gives the message of the JsonError, or a fixed text when none is thrown, so one comparison
    // below serves both outcomes.
    const auto failureOf = [](std::string_view text, std::size_t mostValues) {
        return FailureOf<Platform::JsonError>(
            [&] { std::ignore = Platform::ParseJson(text, mostValues); });
    };
    // With a limit of 3, [0, 0] just fits as 1 + 2 values, while {"a": {}, "b": [1]} has 1 + 1 + 1
    // + 1 = 4.
    for (const auto& [text, isTaken] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failureOf(text, 3),
                  isTaken ? "(nothing was thrown)" : "The JSON text holds more than 3 values.");
    }
    EXPECT_EQ(failureOf("null", 0), "The JSON text holds more than 0 values.");
}

TEST(Json, WrapsWhatAHelperThrowsUnlessItIsTheFrameworksOwn) {
    // Both calls need the state without a helper, so they must stay above the first SetJsonHelper.
    EXPECT_FAILS(ToJson(1), "JSON helper is invalid.");
    EXPECT_FAILS(ToObject<int>("1"), "JSON helper is invalid.");

    SetJsonHelper(std::make_shared<ThrowingHelper>());
    EXPECT_FAILS(ToObject<int>("1"), "own");
    try {
        // ToJson throws before the failure is recorded, so this line reports one only if the call
        // returns.
        ADD_FAILURE() << ToJson(1);
    } catch (const FrameworkException& exception) {
        EXPECT_STREQ(exception.what(), "Can not convert to JSON with exception 'wide'.");
        // The wrapper keeps the original exception, type included, beside the text made from it.
        EXPECT_THROW(std::rethrow_exception(exception.InnerException()), std::range_error);
    }

    SetJsonHelper(std::make_shared<MistakenHelper>());
    EXPECT_FAILS(ToObject<int>("1"), "Can not convert to object with exception 'bad any_cast'.");
}

}  // namespace
}  // namespace QL::Testing
