// The reply reader: simdjson's on-demand parser walked against a record's
// shape (JsonSchema.h). It keeps the reading rule of JsonRecord.h exactly,
// and answers as the document reader (FromJsonReference) does on every
// input, so it consumes and checks every value it passes over: on-demand
// parsing alone would let a malformed value in an unknown key through.
#include <simdjson.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "content/JsonRecord.h"

namespace LumoraSpace::json_schema {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

namespace {

constexpr error_code kTooDeep = simdjson::DEPTH_ERROR;

struct Number {
    enum { Signed, Unsigned, Floating } kind = Signed;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
};

// Integers beyond 64 bits read as floating point, and a number whose value
// is not finite fails the read, as in the document reader.
error_code readNumber(od::value& v, Number& n) {
    od::number_type type;
    if (auto e = v.get_number_type().get(type)) return e;
    if (type == od::number_type::signed_integer) {
        if (v.get_int64().get(n.i) == SUCCESS) {
            n.kind = Number::Signed;
            return SUCCESS;
        }
    } else if (type == od::number_type::unsigned_integer) {
        if (v.get_uint64().get(n.u) == SUCCESS) {
            n.kind = Number::Unsigned;
            return SUCCESS;
        }
    }
    n.kind = Number::Floating;
    if (auto e = v.get_double().get(n.d)) return e;
    return std::isfinite(n.d) ? SUCCESS : simdjson::NUMBER_ERROR;
}

error_code skip(od::value v, int depth);

error_code skipObject(od::object o, int depth) {
    for (auto field : o) {
        od::field f;
        if (auto e = std::move(field).get(f)) return e;
        std::string_view key;
        if (auto e = f.unescaped_key().get(key)) return e;
        if (auto e = skip(f.value(), depth)) return e;
    }
    return SUCCESS;
}

error_code skipArray(od::array a, int depth) {
    for (auto element : a) {
        od::value v;
        // get() is rvalue-qualified: the move picks it, whatever the type's triviality.
        if (auto e = std::move(element).get(v)) return e;  // NOLINT(performance-move-const-arg)
        if (auto e = skip(v, depth)) return e;
    }
    return SUCCESS;
}

// Consumes a value, checking it as the document reader would.
error_code skip(od::value v, int depth) {
    od::json_type type;
    if (auto e = v.type().get(type)) return e;
    switch (type) {
        case od::json_type::object: {
            if (depth >= kMaxJsonDepth) return kTooDeep;
            od::object o;
            if (auto e = v.get_object().get(o)) return e;
            return skipObject(o, depth + 1);
        }
        case od::json_type::array: {
            if (depth >= kMaxJsonDepth) return kTooDeep;
            od::array a;
            if (auto e = v.get_array().get(a)) return e;
            return skipArray(a, depth + 1);
        }
        case od::json_type::string: {
            std::string_view s;
            return v.get_string().get(s);
        }
        case od::json_type::number: {
            Number n;
            return readNumber(v, n);
        }
        case od::json_type::boolean: {
            bool b;
            return v.get_bool().get(b);
        }
        case od::json_type::null: {
            bool null = false;
            if (auto e = v.is_null().get(null)) return e;
            return null ? SUCCESS : simdjson::N_ATOM_ERROR;
        }
    }
    return simdjson::TAPE_ERROR;
}

template <typename T>
void storeNumber(const Number& n, void* out) {
    T& t = *static_cast<T*>(out);
    switch (n.kind) {
        case Number::Signed: t = static_cast<T>(n.i); break;
        case Number::Unsigned: t = static_cast<T>(n.u); break;
        case Number::Floating: t = static_cast<T>(n.d); break;
    }
}

error_code readValue(od::value v, const Type& type, void* out, int depth);

error_code readRecord(od::object o, const Type& type, void* out, int depth) {
    char* base = static_cast<char*>(out);
    size_t next = 0;  // replies list their keys in declaration order: try that field first
    uint64_t seen = 0;
    for (auto field : o) {
        od::field f;
        if (auto e = std::move(field).get(f)) return e;
        const char* raw = f.key().raw();
        const char* end = raw;
        while (*end != '"' && *end != '\\') ++end;
        std::string_view key(raw, size_t(end - raw));
        if (*end == '\\' && f.unescaped_key().get(key)) return simdjson::STRING_ERROR;
        size_t index = type.fieldCount;
        if (next < type.fieldCount && type.fields[next].key == key) {
            index = next;
        } else {
            for (size_t i = 0; i < type.fieldCount; ++i)
                if (type.fields[i].key == key) {
                    index = i;
                    break;
                }
        }
        if (index == type.fieldCount) {
            if (auto e = skip(f.value(), depth)) return e;
            continue;
        }
        next = index + 1;
        const Field& fd = type.fields[index];
        void* target = base + fd.offset;
        // A repeated key: the last one counts, as if the earlier were absent.
        uint64_t bit = index < 64 ? uint64_t(1) << index : 0;
        if (!bit || (seen & bit)) {
            switch (fd.type->kind) {
                case Kind::String:
                    *static_cast<std::string*>(target) = *static_cast<const std::string*>(fd.defaultValue);
                    break;
                case Kind::Bool: *static_cast<bool*>(target) = *static_cast<const bool*>(fd.defaultValue); break;
                case Kind::Int32: *static_cast<int*>(target) = *static_cast<const int*>(fd.defaultValue); break;
                case Kind::Int64: *static_cast<int64_t*>(target) = *static_cast<const int64_t*>(fd.defaultValue); break;
                case Kind::Float: *static_cast<float*>(target) = *static_cast<const float*>(fd.defaultValue); break;
                case Kind::Double: *static_cast<double*>(target) = *static_cast<const double*>(fd.defaultValue); break;
                default: break;  // records, lists and shared records start afresh on every read
            }
        }
        seen |= bit;
        if (auto e = readValue(f.value(), *fd.type, target, depth)) return e;
    }
    return SUCCESS;
}

error_code readValue(od::value v, const Type& type, void* out, int depth) {
    if (type.kind == Kind::String) {  // most fields: asked for at once, no type peek first
        std::string_view s;
        error_code e = v.get_string().get(s);
        if (e == SUCCESS) {
            static_cast<std::string*>(out)->assign(s.data(), s.size());
            return SUCCESS;
        }
        return e == simdjson::INCORRECT_TYPE ? skip(v, depth) : e;
    }
    od::json_type json;
    if (auto e = v.type().get(json)) return e;
    switch (type.kind) {
        case Kind::String: break;
        case Kind::Bool:
            if (json == od::json_type::boolean) return v.get_bool().get(*static_cast<bool*>(out));
            break;
        case Kind::Int32:
        case Kind::Int64:
        case Kind::Float:
        case Kind::Double: {
            if (json != od::json_type::number) break;
            Number n;
            if (auto e = readNumber(v, n)) return e;
            if (type.kind == Kind::Float) {
                storeNumber<float>(n, out);
            } else if (type.kind == Kind::Double) {
                storeNumber<double>(n, out);
            } else if (type.kind == Kind::Int32) {
                constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
                if (n.kind == Number::Signed && n.i >= lo && n.i <= hi) *static_cast<int*>(out) = int(n.i);
                if (n.kind == Number::Unsigned && n.u <= uint64_t(hi)) *static_cast<int*>(out) = int(n.u);
            } else {
                if (n.kind == Number::Signed) *static_cast<int64_t*>(out) = n.i;
                if (n.kind == Number::Unsigned && n.u <= uint64_t(std::numeric_limits<int64_t>::max()))
                    *static_cast<int64_t*>(out) = int64_t(n.u);
            }
            return SUCCESS;
        }
        case Kind::Record:
            type.reset(out);
            if (json == od::json_type::object) {
                if (depth >= kMaxJsonDepth) return kTooDeep;
                od::object o;
                if (auto e = v.get_object().get(o)) return e;
                return readRecord(o, type, out, depth + 1);
            }
            break;
        case Kind::Vector:
            type.reset(out);
            if (json == od::json_type::array) {
                if (depth >= kMaxJsonDepth) return kTooDeep;
                od::array a;
                if (auto e = v.get_array().get(a)) return e;
                for (auto element : a) {
                    od::value item;
                    // As in skipArray: get() is rvalue-qualified.
                    if (auto e = std::move(element).get(item)) return e;  // NOLINT(performance-move-const-arg)
                    if (auto e = readValue(item, *type.element, type.append(out), depth + 1)) return e;
                }
                return SUCCESS;
            }
            break;
        case Kind::Shared: {
            void* made = type.reset(out);
            const Type& record = *type.element;
            if (record.kind != Kind::Record) return readValue(v, record, made, depth);
            // Just made: already a default record, no second reset.
            if (json != od::json_type::object) return skip(v, depth);
            if (depth >= kMaxJsonDepth) return kTooDeep;
            od::object o;
            if (auto e = v.get_object().get(o)) return e;
            return readRecord(o, record, made, depth + 1);
        }
    }
    return skip(v, depth);  // the wrong type: the field keeps its default
}

}  // namespace

bool Read(std::string_view text, const Type& type, void* value) {
    // Parsers are not thread-safe: one per thread, kept for its buffers.
    thread_local od::parser parser = [] {
        od::parser p;
        (void)p.allocate(std::size_t{64} * 1024, kMaxJsonDepth + 8);  // our depth rule decides, not the parser's
        return p;
    }();
    thread_local simdjson::padded_string padded;
    // A byte-order mark is skipped and a NUL ends the text, as in the document reader.
    if (const void* nul = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size()))
        text = text.substr(0, size_t(static_cast<const char*>(nul) - text.data()));
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);
    if (!padded.data() || padded.size() < text.size() || padded.size() > text.size() * 4 + 65536)
        padded = simdjson::padded_string(text.size() + text.size() / 2);
    if (!text.empty()) std::memcpy(padded.data(), text.data(), text.size());
    // Blanks after the text: nothing of an earlier reply may read as its continuation.
    std::memset(padded.data() + text.size(), ' ', simdjson::SIMDJSON_PADDING);
    od::document doc;
    if (parser.iterate(padded.data(), text.size(), padded.size() + simdjson::SIMDJSON_PADDING).get(doc)) return false;
    od::object o;
    if (doc.get_object().get(o)) return false;
    if (readRecord(o, type, value, 1)) return false;
    // Anything after the object but blanks fails, as in the document reader.
    const char* rest = nullptr;
    return doc.current_location().get(rest) == simdjson::OUT_OF_BOUNDS;
}

}  // namespace LumoraSpace::json_schema

namespace LumoraSpace {

bool NestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') break;  // where the document reader stops
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

}  // namespace LumoraSpace
