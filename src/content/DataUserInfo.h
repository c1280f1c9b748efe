/*
 * Holds a user's profile and counters, with one field list that drives both JSON reading and
 * writing. Views share a record through UserInfoRef, which can be null, so it needs a check before
 * use.
 */
#pragma once
// One user of the content service.
#include <cstdint>
#include <memory>
#include <string>

#include "content/JsonRecord.h"

namespace LumoraSpace {

struct DataUserInfo {
    std::string id;
    std::string meta_id;
    std::string user_name;
    std::string nickname;
    int sex = 0;
    std::string headimg;
    std::string ip_address;
    std::string need_improve_info;
    int grade = 0;
    std::string profile;
    int likes_num = 0;
    int followers_num = 0;
    int friends_num = 0;
    int fans_num = 0;
    bool has_follow = false;
    std::string meta_birthday_ts;

    // A value of the wrong JSON type is not converted: "fans_num":"12" leaves 0, just like a
    // missing key. A count of 0 therefore doesn't prove that the service sent one.
    template <class V>
    void fields(V&& v) {
        v("id", id);
        v("meta_id", meta_id);
        v("user_name", user_name);
        v("nickname", nickname);
        v("sex", sex);
        v("headimg", headimg);
        v("ip_address", ip_address);
        v("need_improve_info", need_improve_info);
        v("grade", grade);
        v("profile", profile);
        v("likes_num", likes_num);
        v("followers_num", followers_num);
        v("friends_num", friends_num);
        v("fans_num", fans_num);
        v("has_follow", has_follow);
        v("meta_birthday_ts", meta_birthday_ts);
    }
};

using UserInfoRef = std::shared_ptr<DataUserInfo>;

}  // namespace LumoraSpace
