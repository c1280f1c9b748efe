#pragma once
// Texts by language-table ID for code that builds a label itself: the current
// language's text, or the built-in one while there is no language component
// yet or the table has no text for the ID. Reading never creates the
// configuration.
#include <string>
#include <vector>

std::string CurrentLanguageText(int id, const std::string& builtIn);
// The text with "{0}" replaced by value.
std::string FillPlaceholder(const std::string& text, const std::string& value);
// The text with each "{i}" replaced by values[i]; a value is never searched again.
std::string FillPlaceholders(const std::string& text, const std::vector<std::string>& values);
