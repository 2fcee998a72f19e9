#pragma once
// One circle (community section): its kind, its number within the kind and its title. Screens
// that open a circle build it by hand with `communityid`, `identifer` and `sectiontitle`; it can
// also be filled from a reply dictionary (its "id" lands in `identifer`). A missing number reads 0.
#include <string>

#include "core/util/BaseObject.h"

class RecommentCircleModel : public Record<RecommentCircleModel> {
public:
    static constexpr const char* kClassName = "RecommentCircleModel";

    long long collectnum = 0;
    long long communityid = 0;     // 1 general, 2 comic circles, 3 wallpapers, 4 DIY, 6 themes
    long long communityvalue = 0;
    long long identifer = 0;       // the circle's number within its kind ("id")
    long long iscollected = 0;     // non-zero when the signed-in user joined the circle
    long long iscommunity = 0;
    long long ispublic = 0;
    std::string sectionimage;      // the circle's icon
    std::string sectiontitle;      // the circle's title
    long long todaycount = 0;
    long long discusscount = 0;    // the number of posts in the circle

    static void declareFields(Fields<RecommentCircleModel>& f) {
        f("collectnum", &RecommentCircleModel::collectnum)
         ("communityid", &RecommentCircleModel::communityid)
         ("communityvalue", &RecommentCircleModel::communityvalue)
         ("identifer", &RecommentCircleModel::identifer)
         ("iscollected", &RecommentCircleModel::iscollected)
         ("iscommunity", &RecommentCircleModel::iscommunity)
         ("ispublic", &RecommentCircleModel::ispublic)
         ("sectionimage", &RecommentCircleModel::sectionimage)
         ("sectiontitle", &RecommentCircleModel::sectiontitle)
         ("todaycount", &RecommentCircleModel::todaycount)
         ("discusscount", &RecommentCircleModel::discusscount);
    }
};
