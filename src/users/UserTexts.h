#pragma once
// Localized texts of the user pages: the configuration's language table, or
// the built-in text when the table has none (or no language is loaded).
#include <string>

namespace UserTexts {

std::string Get(int id, const std::string& builtIn);

}  // namespace UserTexts
