#pragma once
// What the short-video player asks of the avatar component on its author
// button: reset it, show a picture, and fetch the author's record.
#include <string>

class IUserAvatar {
public:
    virtual ~IUserAvatar() = default;
    virtual void Init() = 0;
    virtual void RefreshUserImg(const std::string& imageUrl) = 0;
    virtual void RefreshUserDataByUserId(const std::string& token, const std::string& userId) = 0;
};
