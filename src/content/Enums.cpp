/*
 * Converts enum values to their member names and back by searching one constant table per enum.
 * ToString and the parsers share these tables, so a name written by one is read back by the other.
 * A new enum member needs its table entry as well, or it is written as a number and its name can't
 * be parsed.
 */
#include "content/Enums.h"

#include <array>
#include <utility>

#include "content/VodVideoInfo.h"

namespace LumoraSpace {

namespace {
// Falls back to the number when the table lacks the value: an EnumVideoType of 3 gives "3".
template <typename E, size_t N>
std::string nameOf(const std::array<std::pair<E, const char*>, N>& table, E v) {
    for (auto& [e, n] : table)
        if (e == v) return n;
    return std::to_string(static_cast<int>(v));
}
// Compares the full text, case included. The numeric fallback of nameOf is not accepted in return,
// so "3" gives nullopt.
template <typename E, size_t N>
std::optional<E> parse(const std::array<std::pair<E, const char*>, N>& table, std::string_view s) {
    for (auto& [e, n] : table)
        if (s == n) return e;
    return std::nullopt;
}

using S = EnumSceneName;
// The array size must equal the number of entries. Too small a size doesn't compile; too large a
// one leaves pairs with value 0 and a null name, which parse would then compare with the text.
constexpr std::array<std::pair<S, const char*>, 4> kScenes{{{S::VyrSpace, "VyrSpace"},
                                                            {S::VyrPlayerLocal, "VyrPlayerLocal"},
                                                            {S::VyrFilm, "VyrFilm"},
                                                            {S::VyrInteractiveVideo, "VyrInteractiveVideo"}}};

using T = EnumVideoTag;
// These spellings also travel as text: the main screen passes the names of ShortVideos and
// FollowUserVideos to OpenPlayerView. The lower-case starts, as in user_Works, are part of the
// names.
constexpr std::array<std::pair<T, const char*>, 20> kTags{
    {{T::HomePage_all, "HomePage_all"},
     {T::HomePage_2d, "HomePage_2d"},
     {T::HomePage_3d, "HomePage_3d"},
     {T::HomePage_vr, "HomePage_vr"},
     {T::RecommendPage_All, "RecommendPage_All"},
     {T::RecommendPage_FilmVideo, "RecommendPage_FilmVideo"},
     {T::RecommendPage_InteractiveVideo, "RecommendPage_InteractiveVideo"},
     {T::RecommendPage_FoodVideo, "RecommendPage_FoodVideo"},
     {T::RecommendPage_FitnessVideo, "RecommendPage_FitnessVideo"},
     {T::RecommendPage_Yangsheng, "RecommendPage_Yangsheng"},
     {T::RecommendPage_Learn, "RecommendPage_Learn"},
     {T::ShortVideos, "ShortVideos"},
     {T::FollowUserVideos, "FollowUserVideos"},
     {T::SearchVideo, "SearchVideo"},
     {T::user_Works, "user_Works"},
     {T::user_Privacy, "user_Privacy"},
     {T::user_Collect, "user_Collect"},
     {T::user_Likes, "user_Likes"},
     {T::user_History, "user_History"},
     {T::otherUser_Works, "otherUser_Works"}}};

using P = EnumPageType;
// Null is an ordinary entry, so parsing "Null" succeeds and yields EnumPageType::Null, which
// differs from the nullopt given for an unknown name.
constexpr std::array<std::pair<P, const char*>, 8> kPages{{{P::Null, "Null"},
                                                           {P::HomePage, "HomePage"},
                                                           {P::RecommendPage, "RecommendPage"},
                                                           {P::ShortVideoPage, "ShortVideoPage"},
                                                           {P::FollowPage, "FollowPage"},
                                                           {P::LivePage, "LivePage"},
                                                           {P::LocalVideoPage, "LocalVideoPage"},
                                                           {P::Search, "Search"}}};

using VT = EnumVideoType;
// The values are 1, 2 and 10, so the position in the table is not the value; lookups have to
// compare the stored value and can't index.
constexpr std::array<std::pair<VT, const char*>, 3> kTypes{
    {{VT::ShortVideo, "ShortVideo"}, {VT::FilmVideo, "FilmVideo"}, {VT::interactiveVideo, "interactiveVideo"}}};

using VF = EnumVideoFormat;
constexpr std::array<std::pair<VF, const char*>, 4> kFormats{{{VF::All, "All"},
                                                              {VF::TwoDVideo, "TwoDVideo"},
                                                              {VF::ThreeDVideo, "ThreeDVideo"},
                                                              {VF::PanoramicVideo, "PanoramicVideo"}}};

using U = EnumPageTypeUser;
constexpr std::array<std::pair<U, const char*>, 5> kUserPages{{{U::Works, "Works"},
                                                               {U::Privacy, "Privacy"},
                                                               {U::Collect, "Collect"},
                                                               {U::Likes, "Likes"},
                                                               {U::History, "History"}}};

using F = VodFormat;
constexpr std::array<std::pair<F, const char*>, 5> kVod{
    {{F::mp4, "mp4"}, {F::mp3, "mp3"}, {F::m3u8, "m3u8"}, {F::flv, "flv"}, {F::mpd, "mpd"}}};
}  // namespace

std::string ToString(EnumSceneName v) { return nameOf(kScenes, v); }
std::string ToString(EnumVideoTag v) { return nameOf(kTags, v); }
std::string ToString(EnumPageType v) { return nameOf(kPages, v); }
std::string ToString(EnumVideoType v) { return nameOf(kTypes, v); }
std::string ToString(EnumVideoFormat v) { return nameOf(kFormats, v); }
std::string ToString(EnumPageTypeUser v) { return nameOf(kUserPages, v); }
// Returns a pointer to a string literal, which stays valid for the whole run and needs no release.
// A format outside the table gives an empty string here, not its number as with the other
// overloads.
const char* ToString(VodFormat f) {
    for (auto& [e, n] : kVod)
        if (e == f) return n;
    return "";
}

// An empty or unknown name gives nullopt, so the caller has to check before using the value.
std::optional<EnumSceneName> ParseSceneName(std::string_view s) { return parse(kScenes, s); }
std::optional<EnumVideoTag> ParseVideoTag(std::string_view s) { return parse(kTags, s); }
std::optional<EnumPageType> ParsePageType(std::string_view s) { return parse(kPages, s); }

}  // namespace LumoraSpace
