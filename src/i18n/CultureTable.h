#pragma once
// The culture table: lower-case culture names, sorted, each with the Chinese
// name of its language (what the culture log line shows).
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace CultureTable {

struct Row {
    std::string_view key;
    std::string_view name;
};

inline constexpr std::size_t kRowCount = 355;

const std::array<Row, kRowCount>& Rows();
// Exact match on an already lower-cased name.
std::optional<std::string_view> Find(std::string_view key);

}  // namespace CultureTable
