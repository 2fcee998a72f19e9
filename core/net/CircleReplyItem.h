#pragma once
// One reply of a community topic, built from one entry of the "getreplylist" reply. A plain record
// (not archived): texts are taken as they come, numbers through the tolerant integer reading, so
// a number sent as text ("12") reads as 12 and a null or a dictionary as 0.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

class CircleReplyItem {
public:
    std::string profileImageUrl;  // "profileimageurl"
    std::string screenName;       // "screenname"
    std::string content;          // "content"
    long long identifer = 0;      // "id", the reply's id (64-bit)
    std::string createtime;       // "createtime"
    long long position = 0;       // "position": the floor number within the topic
    long long userLevel = 0;      // "userlevel"
    long long userid = 0;         // "userid" (64-bit)
    long long topType = 0;        // "toptype": 2 a hot reply
    long long replyUserId = 0;    // "replyuserid": the user the reply answers (64-bit)
    long long praiseNum = 0;      // "praisenum"
    platform::Value replyLists;   // "replyList" when it is an array (nested reply dictionaries), else null

    static std::shared_ptr<CircleReplyItem> initWithDict(const platform::Value& dict);
    // The reply as a dictionary of the reply list's keys, from which initWithDict builds it again.
    platform::Value toDict() const;
};
