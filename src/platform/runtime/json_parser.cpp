#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/json.h"

namespace QL::Platform {
namespace {

constexpr std::size_t MaxDepth = 128;

/// Builds the tree from the parser's events. The library's own builder has no limit on nesting, and
/// searches an object for every key that it adds.
class TreeBuilder final : public Json::json_sax_t {
public:
    TreeBuilder(Json& root, std::size_t mostValues) : m_Root(root), m_MostValues(mostValues) {}

    bool null() override { return Count() && Add(nullptr); }
    bool boolean(bool value) override { return Count() && Add(value); }
    bool number_integer(number_integer_t value) override { return Count() && Add(value); }
    bool number_unsigned(number_unsigned_t value) override { return Count() && Add(value); }
    bool number_float(double value, const std::string& /*text*/) override {
        return Count() && Add(value);
    }
    bool string(std::string& value) override { return Count() && Add(std::move(value)); }
    bool binary(binary_t& /*value*/) override { return false; }
    bool start_array(std::size_t /*count*/) override { return Count() && Open(); }
    bool start_object(std::size_t /*count*/) override { return Count() && Open(); }
    bool end_array() override { return Add(Close().values); }

    /// A key that comes again keeps its place and takes the later value.
    bool key(std::string& key) override {
        Level& level = m_Levels.back();
        const auto [place, isNew] = level.places.try_emplace(key, level.keys.size());
        if (isNew) {
            level.keys.push_back(std::move(key));
        }
        level.next = place->second;
        return true;
    }

    bool end_object() override {
        Level level = Close();
        Json object = Json::object();
        Json::object_t::Container& members = object.get_ref<Json::object_t&>();
        members.reserve(level.keys.size());
        for (std::size_t i = 0; i < level.keys.size(); ++i) {
            members.emplace_back(std::move(level.keys[i]), std::move(level.values[i]));
        }
        return Add(std::move(object));
    }

    // The parser's own message quotes the text, which may hold a secret.
    bool parse_error(std::size_t position, const std::string& /*token*/,
                     const Json::exception& /*error*/) override {
        throw JsonError(Format("The JSON text is malformed at byte {0}.", position));
    }

private:
    /// An array or an object that is not yet closed.
    struct Level {
        std::vector<Json> values;
        std::vector<std::string> keys;
        std::unordered_map<std::string, std::size_t> places;
        std::size_t next = 0;
    };

    /// Refuses the value before the tree holds it.
    bool Count() {
        if (m_Values == m_MostValues) {
            throw JsonError(Format("The JSON text holds more than {0} values.", m_MostValues));
        }
        ++m_Values;
        return true;
    }

    bool Open() {
        if (m_Levels.size() == MaxDepth) {
            throw JsonError("The JSON text is nested too deeply.");
        }
        m_Levels.emplace_back();
        return true;
    }

    Level Close() {
        Level level = std::move(m_Levels.back());
        m_Levels.pop_back();
        return level;
    }

    bool Add(Json value) {
        if (m_Levels.empty()) {
            m_Root = std::move(value);
            return true;
        }
        Level& level = m_Levels.back();
        if (level.next == level.values.size()) {
            level.values.emplace_back();
        }
        level.values[level.next++] = std::move(value);
        return true;
    }

    Json& m_Root;
    std::vector<Level> m_Levels;
    const std::size_t m_MostValues;
    std::size_t m_Values = 0;
};

}  // namespace

Json ParseJson(std::string_view text, std::size_t mostValues) {
    if (text.find('\0') != std::string_view::npos) {
        // The parser would take it for the end of the text and ignore the rest.
        throw JsonError("The JSON text holds a NUL character.");
    }
    Json root;
    TreeBuilder builder(root, mostValues);
    Json::sax_parse(text, &builder);
    return root;
}

}  // namespace QL::Platform
