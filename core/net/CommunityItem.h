#pragma once
// One community topic, built from one topic dictionary of a reply with initWithJsonExcludeKeyWord
// (its "id" lands in `identifer`), archived whole by the object cache, and changed in place by the
// screens after their requests succeed (praise, reply count, pin and boutique states).
//
// Assigning "picurls" by key (as filling from a reply does) also takes the first picture's size
// and addresses into the four contentImage fields; assigning `picurls` directly stores the array
// alone. A topic without pictures keeps `picurls` null.
#include <string>

#include "core/util/BaseObject.h"

class CommunityItem : public Record<CommunityItem> {
public:
    static constexpr const char* kClassName = "CommunityItem";

    long long identifer = 0;      // the topic's id ("id")
    long long bigbookid = 0;      // the comic a book review is about
    long long userlevel = 0;      // the author's level; 10 and above marks a circle manager
    bool ispraised = false;       // the signed-in user has praised the topic
    Value picurls;                // array of {"width", "height", "smallpicture", "bigpicture"}, or null
    long long downloadnum = 0;    // how often a picture post's picture was saved
    double gradescore = 0;        // the grade given with a book review
    std::string createtime;
    long long praisenum = 0;
    std::string bookname;         // the reviewed comic's name
    long long replycount = 0;
    std::string coverurl;         // the reviewed comic's cover
    long long istop = 0;
    std::string profileimageurl;  // the author's avatar
    std::string content;
    std::string sujectname;
    std::string screenname;       // the author's nickname
    long long communityid = 0;    // 1 general, 2 comic circles, 3 wallpapers, 4 DIY, 6 themes
    std::string title;
    long long userid = 0;         // the author
    long long isgood = 0;         // 1 boutique
    long long toptype = 0;        // 2 pinned
    long long supertoptype = 0;
    long long discusstype = 0;    // 0 picture-and-text topic, 1 book review, 2 picture post
    double bigbookscore = 0;      // the reviewed comic's score
    std::string keyword;          // the reviewed comic's type tag
    bool hideBook = false;        // set by a screen: keep a review's comic block out of the cell

    // The first picture of "picurls", taken when "picurls" is assigned by key.
    double contentImageWidth = 0;
    double contentImageHeight = 0;
    std::string contentImageSmallUrl;
    std::string contentImageBigUrl;

    bool isHideBook() const { return hideBook; }
    bool hasPictures() const { return picurls.is_array() && !picurls.empty(); }

    // The key-value assignment of "picurls" (below); every other key as the base assigns it.
    void setPicurlsByKey(const Value& value);

    static void declareFields(Fields<CommunityItem>& f);

protected:
    const FieldSpec* fieldNamed(const std::string& name) const override;
};
