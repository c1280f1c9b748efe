#pragma once
// A record's shape for the reply reader: every field's wire key, where it
// lives in the record and what it holds, built once per record type from its
// fields() list. The reader (JsonRecordReader.cpp) walks replies against it,
// so the parser stays out of the headers every record includes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace LumoraSpace::json_schema {

enum class Kind : uint8_t { String, Bool, Int32, Int64, Float, Double, Record, Vector, Shared };

struct Type;

struct Field {
    std::string_view key;
    size_t offset = 0;  // from the record's start
    const Type* type = nullptr;
    const void* defaultValue = nullptr;  // the field in a default-made record
};

struct Type {
    Kind kind = Kind::String;
    // Record: its fields in declaration order.
    const Field* fields = nullptr;
    size_t fieldCount = 0;
    // Record: assign a default-made record. Vector: clear. Shared: point at a
    // new default record and return it.
    void* (*reset)(void* value) = nullptr;
    // Vector: element type, append one default element and return it.
    const Type* element = nullptr;
    void* (*append)(void* vector) = nullptr;
};

template <typename T>
const Type& typeOf();

namespace detail {

template <typename T>
struct VectorOf : std::false_type {};
template <typename T>
struct VectorOf<std::vector<T>> : std::true_type {
    using element = T;
};
template <typename T>
struct SharedOf : std::false_type {};
template <typename T>
struct SharedOf<std::shared_ptr<T>> : std::true_type {
    using element = T;
};

template <Kind K>
const Type& scalar() {
    static const Type t{K};
    return t;
}

template <typename T>
struct RecordShape {
    T defaults{};
    std::vector<Field> fields;
    Type type;
    RecordShape() {
        auto collect = [this](const char* key, auto& field) {
            using F = std::remove_reference_t<decltype(field)>;
            fields.push_back({key,
                              size_t(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&defaults)),
                              &typeOf<F>(), &field});
        };
        defaults.fields(collect);
        type.kind = Kind::Record;
        type.fields = fields.data();
        type.fieldCount = fields.size();
        type.reset = [](void* p) -> void* {
            *static_cast<T*>(p) = T{};
            return p;
        };
    }
};

}  // namespace detail

template <typename T>
const Type& typeOf() {
    if constexpr (std::is_same_v<T, std::string>) {
        return detail::scalar<Kind::String>();
    } else if constexpr (std::is_same_v<T, bool>) {
        return detail::scalar<Kind::Bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        return detail::scalar<Kind::Int32>();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return detail::scalar<Kind::Int64>();
    } else if constexpr (std::is_same_v<T, float>) {
        return detail::scalar<Kind::Float>();
    } else if constexpr (std::is_same_v<T, double>) {
        return detail::scalar<Kind::Double>();
    } else if constexpr (detail::VectorOf<T>::value) {
        using E = typename detail::VectorOf<T>::element;
        static const Type t{Kind::Vector,
                            nullptr,
                            0,
                            [](void* p) -> void* {
                                static_cast<T*>(p)->clear();
                                return p;
                            },
                            &typeOf<E>(),
                            [](void* p) -> void* { return &static_cast<T*>(p)->emplace_back(); }};
        return t;
    } else if constexpr (detail::SharedOf<T>::value) {
        using E = typename detail::SharedOf<T>::element;
        static const Type t{Kind::Shared,
                            nullptr,
                            0,
                            [](void* p) -> void* {
                                auto& sp = *static_cast<T*>(p);
                                sp = std::make_shared<E>();
                                return sp.get();
                            },
                            &typeOf<E>(),
                            nullptr};
        return t;
    } else {
        static const detail::RecordShape<T> shape;
        return shape.type;
    }
}

// Reads text into a default-made value of type; false unless the text is a
// JSON object (the value may then be half read: callers read into a scratch).
bool Read(std::string_view text, const Type& type, void* value);

}  // namespace LumoraSpace::json_schema
