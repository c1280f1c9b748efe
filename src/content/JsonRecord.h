#pragma once
// JSON mapping of records. A record lists its fields, in declaration order,
// with their wire keys:
//
//   struct DataX {
//       std::string id; int count = 0;
//       template <class V> void fields(V&& v) { v("id", id); v("count", count); }
//   };
//
// Reading rules (one rule for every record):
// - The text must parse as JSON and the top level must be an object, or the
//   read fails and the caller treats it as an unreadable reply.
// - Inside, a field whose key is absent, explicitly null or of the wrong type
//   keeps its default ("" for strings, 0, false, an empty list); an integer
//   outside the 32-bit range counts as the wrong type. Unknown keys are ignored.
// - A nested record is never null: absent or not an object, it is an empty
//   record. List elements of the wrong type read as default elements, so the
//   list keeps its length.
// - A string is the same whether the service sent null or nothing: "".
// - A key given twice: the last one counts, as if the earlier were absent.
// - Numbers: an integer beyond 64 bits is a floating-point number; a number
//   too large for a double (1e400) fails the read. A leading byte-order mark
//   is skipped; invalid UTF-8 fails the read; so does nesting deeper than
//   kMaxJsonDepth (service replies are four levels deep).
// FromJson reads with simdjson against the record's shape (JsonSchema.h);
// FromJsonReference is the same rule on a parsed nlohmann document, kept as
// the reference the tests and benchmarks hold it against.
// Writing emits every field, in declaration order, without spaces.
// Nothing here throws.
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "content/JsonSchema.h"

namespace LumoraSpace {

using Json = nlohmann::ordered_json;

constexpr int kMaxJsonDepth = 1024;

namespace json_detail {

template <typename T, typename = void>
struct IsRecord : std::false_type {};
struct NullVisitor {
    template <typename F>
    void operator()(const char*, F&) {}
};
template <typename T>
struct IsRecord<T, std::void_t<decltype(std::declval<T&>().fields(std::declval<NullVisitor&>()))>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsShared : std::false_type {};
template <typename T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

}  // namespace json_detail

template <typename T>
void readValue(const Json& j, T& out);

struct FieldReader {
    const Json& object;
    template <typename F>
    void operator()(const char* key, F& field) {
        auto it = object.find(key);
        if (it != object.end()) readValue(*it, field);
    }
};

template <typename T>
void readValue(const Json& j, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) out = j.get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean()) out = j.get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        if (j.is_number_integer()) {
            if (j.is_number_unsigned()) {
                auto v = j.get<std::uint64_t>();
                if (v <= std::uint64_t(std::numeric_limits<int>::max())) out = int(v);
            } else {
                auto v = j.get<std::int64_t>();
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) out = int(v);
            }
        }
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
            out = j.get<std::int64_t>();
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        if (j.is_number()) out = j.get<T>();
    } else if constexpr (json_detail::IsShared<T>::value) {
        using E = typename T::element_type;
        out = std::make_shared<E>();
        readValue(j, *out);
    } else if constexpr (json_detail::IsVector<T>::value) {
        out.clear();
        if (!j.is_array()) return;
        out.reserve(j.size());
        for (const auto& item : j) {
            typename T::value_type element{};
            if constexpr (json_detail::IsShared<typename T::value_type>::value)
                element = std::make_shared<typename T::value_type::element_type>();
            readValue(item, element);
            out.push_back(std::move(element));
        }
    } else if constexpr (json_detail::IsRecord<T>::value) {
        out = T{};
        if (!j.is_object()) return;
        FieldReader reader{j};
        out.fields(reader);
    } else {
        static_assert(sizeof(T) == 0, "no JSON mapping for this type");
    }
}

template <typename T>
Json writeValue(const T& value);

struct FieldWriter {
    Json& object;
    template <typename F>
    void operator()(const char* key, const F& field) {
        object[key] = writeValue(field);
    }
};

template <typename T>
Json writeValue(const T& value) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
        return Json(value);
    } else if constexpr (json_detail::IsShared<T>::value) {
        if (!value) return Json(nullptr);
        return writeValue(*value);
    } else if constexpr (json_detail::IsVector<T>::value) {
        Json arr = Json::array();
        for (const auto& e : value) arr.push_back(writeValue(e));
        return arr;
    } else if constexpr (json_detail::IsRecord<T>::value) {
        Json obj = Json::object();
        FieldWriter writer{obj};
        const_cast<T&>(value).fields(writer);  // the writer only reads
        return obj;
    } else {
        static_assert(sizeof(T) == 0, "no JSON mapping for this type");
    }
}

// Parses text; false (out untouched) unless it is a JSON object.
template <typename T>
bool FromJson(std::string_view text, T& out) {
    T value{};
    if (!json_schema::Read(text, json_schema::typeOf<T>(), &value)) return false;
    out = std::move(value);
    return true;
}

// Whether containers nest deeper than kMaxJsonDepth (strings skipped).
bool NestsTooDeep(std::string_view text);

// The same rule through a parsed document: the reference for FromJson.
template <typename T>
bool FromJsonReference(std::string_view text, T& out) {
    if (NestsTooDeep(text)) return false;
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return false;
    T value{};
    readValue(j, value);
    out = std::move(value);
    return true;
}

template <typename T>
std::string ToJson(const T& value) {
    return writeValue(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace LumoraSpace
