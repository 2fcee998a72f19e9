/*
 * Converts a reply between its server dictionary and its fields. Both directions must use the same
 * keys, since a key changed on one side alone would lose that field when a saved dictionary is
 * read back.
 */
#include "core/net/CircleReplyItem.h"

#include "core/util/ValuePath.h"

std::shared_ptr<CircleReplyItem> CircleReplyItem::initWithDict(const platform::Value& dict) {
    auto item = std::make_shared<CircleReplyItem>();
    // Input that isn't a dictionary still gives an item with default fields, so the result is
    // never null.
    if (!dict.is_object()) return item;
    item->profileImageUrl = strValue(dict, "profileimageurl", "");
    item->screenName = strValue(dict, "screenname", "");
    item->content = strValue(dict, "content", "");
    // Ids keep all 64 bits and, sent as texts, count only when plain decimal; the other numbers
    // take the 32-bit reading.
    item->identifer = idValue(dict, "id");
    item->createtime = strValue(dict, "createtime", "");
    item->position = intValue(dict, "position");
    item->userLevel = intValue(dict, "userlevel");
    item->userid = idValue(dict, "userid");
    item->topType = intValue(dict, "toptype");
    item->replyUserId = idValue(dict, "replyuserid");
    item->praiseNum = intValue(dict, "praisenum");
    // Without an array `replyLists` stays null; `toDict` writes that null, which reads back as
    // null again.
    if (auto list = arrayValue(dict, "replyList")) item->replyLists = *list;
    return item;
}

// The braces build a JSON object, not an array, because each inner list is a pair starting with a
// string.
platform::Value CircleReplyItem::toDict() const {
    return platform::Value{{"profileimageurl", profileImageUrl},
                           {"screenname", screenName},
                           {"content", content},
                           {"id", identifer},
                           {"createtime", createtime},
                           {"position", position},
                           {"userlevel", userLevel},
                           {"userid", userid},
                           {"toptype", topType},
                           {"replyuserid", replyUserId},
                           {"praisenum", praiseNum},
                           {"replyList", replyLists}};
}
