#pragma once
// Localized texts of the player screens, by language-table ID, through the
// configuration's language component.
#include <string>

#include <glm/vec4.hpp>

namespace PlayerTexts {

inline constexpr int kEndingUnlocked = 404;
inline constexpr int kInteractiveVideo = 406;
inline constexpr int kExitPlayer = 407;
inline constexpr int kLoadError = 410;
inline constexpr int kNoFilm = 411;
inline constexpr int kNoInteractiveVideo = 412;

// Hints that inform rather than warn.
inline constexpr glm::vec4 kNeutralHintColor{0.80f, 0.83f, 0.90f, 1.0f};

// The text in the current language; "" (and an error line) when there is
// no language component or the table lacks the ID.
std::string Get(int id);

}  // namespace PlayerTexts
