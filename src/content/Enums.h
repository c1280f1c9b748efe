#pragma once
// Enumerations of the content model. Wherever a scene name or list tag is
// passed as text, it is the member name exactly as spelled here.
#include <optional>
#include <string>
#include <string_view>

namespace LumoraSpace {

enum class EnumSceneName { VyrSpace = 0, VyrPlayerLocal = 1, VyrFilm = 2, VyrInteractiveVideo = 3 };

enum class EnumVideoTag {
    HomePage_all = 0,
    HomePage_2d = 1,
    HomePage_3d = 2,
    HomePage_vr = 3,
    RecommendPage_All = 4,
    RecommendPage_FilmVideo = 5,
    RecommendPage_InteractiveVideo = 6,
    RecommendPage_FoodVideo = 7,
    RecommendPage_FitnessVideo = 8,
    RecommendPage_Yangsheng = 9,
    RecommendPage_Learn = 10,
    ShortVideos = 11,
    FollowUserVideos = 12,
    SearchVideo = 13,
    user_Works = 14,
    user_Privacy = 15,
    user_Collect = 16,
    user_Likes = 17,
    user_History = 18,
    otherUser_Works = 19,
};

enum class EnumPageType {
    Null = 0,
    HomePage = 1,
    RecommendPage = 2,
    ShortVideoPage = 3,
    FollowPage = 4,
    LivePage = 5,
    LocalVideoPage = 6,
    Search = 7,
};

// No members for 0 or 3..9: such values are routed like short videos.
enum class EnumVideoType { ShortVideo = 1, FilmVideo = 2, interactiveVideo = 10 };

enum class EnumVideoFormat { All = 0, TwoDVideo = 1, ThreeDVideo = 2, PanoramicVideo = 3 };

enum class EnumPageTypeUser { Works = 0, Privacy = 1, Collect = 2, Likes = 3, History = 4 };

// Member names; values without a member are written as their number.
std::string ToString(EnumSceneName v);
std::string ToString(EnumVideoTag v);
std::string ToString(EnumPageType v);
std::string ToString(EnumVideoType v);
std::string ToString(EnumVideoFormat v);
std::string ToString(EnumPageTypeUser v);

// Exact, case-sensitive member names.
std::optional<EnumSceneName> ParseSceneName(std::string_view name);
std::optional<EnumVideoTag> ParseVideoTag(std::string_view name);
std::optional<EnumPageType> ParsePageType(std::string_view name);

}  // namespace LumoraSpace
