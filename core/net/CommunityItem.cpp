/*
 * Ties each member of a topic to the dictionary key it is filled from, and replaces the plain
 * store for three of them. declareFields builds the table, while fieldNamed is the lookup that
 * answers with one spec for a name. For "picurls", "identifer" and "userid" that spec carries its
 * own fill function, which runs setPicurlsByKey or idOfValue; other names get the base's answer.
 */
#include "core/net/CommunityItem.h"

#include "core/util/ValuePath.h"

void CommunityItem::declareFields(Fields<CommunityItem>& f) {
    // The texts "picurls", "identifer" and "userid" are searched for again by refilled and
    // compared in fieldNamed, so a change to one of them has to be made in all three places.
    f("identifer", &CommunityItem::identifer)
     ("bigbookid", &CommunityItem::bigbookid)
     ("userlevel", &CommunityItem::userlevel)
     ("ispraised", &CommunityItem::ispraised)
     ("picurls", &CommunityItem::picurls)
     ("downloadnum", &CommunityItem::downloadnum)
     ("gradescore", &CommunityItem::gradescore)
     ("createtime", &CommunityItem::createtime)
     ("praisenum", &CommunityItem::praisenum)
     ("bookname", &CommunityItem::bookname)
     ("replycount", &CommunityItem::replycount)
     ("coverurl", &CommunityItem::coverurl)
     ("istop", &CommunityItem::istop)
     ("profileimageurl", &CommunityItem::profileimageurl)
     ("content", &CommunityItem::content)
     ("sujectname", &CommunityItem::sujectname)
     ("screenname", &CommunityItem::screenname)
     ("communityid", &CommunityItem::communityid)
     ("title", &CommunityItem::title)
     ("userid", &CommunityItem::userid)
     ("isgood", &CommunityItem::isgood)
     ("toptype", &CommunityItem::toptype)
     ("supertoptype", &CommunityItem::supertoptype)
     ("discusstype", &CommunityItem::discusstype)
     ("bigbookscore", &CommunityItem::bigbookscore)
     ("keyword", &CommunityItem::keyword)
     ("hideBook", &CommunityItem::hideBook)
     ("contentImageWidth", &CommunityItem::contentImageWidth)
     ("contentImageHeight", &CommunityItem::contentImageHeight)
     ("contentImageSmallUrl", &CommunityItem::contentImageSmallUrl)
     ("contentImageBigUrl", &CommunityItem::contentImageBigUrl);
}

void CommunityItem::setPicurlsByKey(const Value& value) {
    // Nothing is stored for a value without elements: the topic has no pictures.
    if (!value.is_array() || value.empty()) return;
    // Stored before the first entry is examined: a first entry that is empty or no object still
    // leaves picurls set, with the contentImage fields at their former values.
    picurls = value;
    const Value& first = value.front();
    if (!first.is_object() || first.empty()) return;
    // A key that is absent or has no readable number gives 0.0, so a first picture with only
    // "width" sets the height to 0 instead of keeping an older one.
    auto real = [&first](const char* key) {
        auto it = first.find(key);
        return it == first.end() ? 0.0 : realOfValue(*it).value_or(0.0);
    };
    contentImageHeight = real("height");
    contentImageWidth = real("width");
    contentImageSmallUrl = strValue(first, "smallpicture", "");
    contentImageBigUrl = strValue(first, "bigpicture", "");
}

namespace {

// The declared field of that name, filled by `fill` instead of its plain store.
FieldSpec refilled(const std::string& name, std::function<void(BaseObject&, const Value&, bool)> fill) {
    FieldSpec spec;
    // A name missing from the table leaves the default spec, with nothing but `fill` set.
    for (const auto& declared : CommunityItem::fields())
        if (declared.name == name) spec = declared;
    spec.fill = std::move(fill);
    return spec;
}

}  // namespace

// The three special specs are function statics, built on the first call and kept, so the pointers
// returned for them stay valid afterwards.
const FieldSpec* CommunityItem::fieldNamed(const std::string& name) const {
    // "picurls" goes through the key-value assignment; the ids ("id" lands in `identifer`) count
    // only as numbers or plain decimal texts.
    static const FieldSpec picurlsByKey = refilled("picurls", [](BaseObject& object, const Value& value, bool) {
        static_cast<CommunityItem&>(object).setPicurlsByKey(value);
    });
    static const FieldSpec identiferById = refilled("identifer", [](BaseObject& object, const Value& value, bool) {
        static_cast<CommunityItem&>(object).identifer = idOfValue(value);
    });
    static const FieldSpec useridById = refilled("userid", [](BaseObject& object, const Value& value, bool) {
        static_cast<CommunityItem&>(object).userid = idOfValue(value);
    });
    if (name == "picurls") return &picurlsByKey;
    if (name == "identifer") return &identiferById;
    if (name == "userid") return &useridById;
    return Record<CommunityItem>::fieldNamed(name);
}
