/*
 * Checks how the record types turn loosely typed reply JSON into fields, and how some of them
 * survive archiving. Entries go in through the JSON initialisers with numbers given as text,
 * unknown keys, nulls and wrong types, and the resulting fields are compared. The archiving tests
 * then encode the record, decode it into a second one and compare again. Several ids exceed 32
 * bits, so a narrowed field would show up as a wrong number. No server or main loop is used, and
 * each test builds its own records.
 */
#include <gtest/gtest.h>

#include "core/net/AdvertiseItem.h"
#include "core/net/BookListModel.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/CollectPostDataInfoModel.h"
#include "core/net/CommunityItem.h"
#include "core/net/PageDanMaKuModel.h"
#include "core/net/RecommentCircleModel.h"
#include "core/net/SearchBookItem.h"
#include "core/net/TarnStampDownloadItem.h"
#include "core/net/UserAdminModel.h"

using platform::Value;

namespace {

TEST(AdvertiseItemTest, FillsFromAnEntryWithItsIdAndJumpCode) {
    // The entry mixes types on purpose: the numeric id must become text, "12" and "320" must
    // become numbers, and the unknown key holding an array must be ignored.
    auto item = AdvertiseItem::initWithJsonExcludeKeyWord(Value::parse(R"({
        "id": 9000000001, "title": "新番", "name": "launch", "targetmethod": "12",
        "targetargument": "88|2|7", "imageurl": "http://img/x.png", "width": 640, "height": "320",
        "cornermark": "热", "unknown": [1]})"));
    EXPECT_EQ(item->identifer, "9000000001");
    EXPECT_EQ(item->targetmethod, 12);
    EXPECT_EQ(item->targetargument, "88|2|7");
    EXPECT_EQ(item->title, "新番");
    EXPECT_DOUBLE_EQ(item->width, 640);
    EXPECT_DOUBLE_EQ(item->height, 320);
    EXPECT_FALSE(item->isNativeAdPlaceholder());
    EXPECT_EQ(item->gdtAdItem, nullptr);

    // The native-ad references stay out of archives; everything else comes back.
    item->gdtAdItem = std::make_shared<platform::NativeAdRecord>(Value{{"title", "t"}});
    auto again = AdvertiseItem::initWithCoder(item->encodeWithCoder());
    // Decoding gives a pointer, so it is asserted before the fields are read; otherwise a failed
    // decode would crash the run.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->identifer, "9000000001");
    EXPECT_EQ(again->targetmethod, 12);
    EXPECT_EQ(again->cornermark, "热");
    // The reference was set just before encoding, so a null here shows that the archive left it
    // out.
    EXPECT_EQ(again->gdtAdItem, nullptr);
}

TEST(AdvertiseItemTest, PlaceholderIsMarkedByItsTarget) {
    auto item = AdvertiseItem::initWithJson(Value{{"targetargument", "gdt|001"}, {"targetmethod", 4}});
    EXPECT_TRUE(item->isNativeAdPlaceholder());
    // The jump code is kept beside the mark; being a placeholder does not clear it.
    EXPECT_EQ(item->targetmethod, 4);
}

TEST(CommunityItemTest, FirstPictureIsTakenFromPicurls) {
    auto item = CommunityItem::initWithJsonExcludeKeyWord(Value::parse(R"({
        "id": 4294967396, "userid": 5000000000, "userlevel": "12", "ispraised": 1, "praisenum": 3,
        "picurls": [{"width": 300, "height": 450, "smallpicture": "s1", "bigpicture": "b1"},
                    {"width": 1, "height": 1, "smallpicture": "s2", "bigpicture": "b2"}],
        "title": "标题", "discusstype": 0, "id_unknown": 1})"));
    // 4294967396 is 2^32 + 100, so an id cut to 32 bits would read 100.
    EXPECT_EQ(item->identifer, 4294967396LL);
    EXPECT_EQ(item->userid, 5000000000LL);
    EXPECT_EQ(item->userlevel, 12);
    EXPECT_TRUE(item->ispraised);
    ASSERT_TRUE(item->hasPictures());
    EXPECT_EQ(item->picurls.size(), 2u);
    // The two pictures differ in every value, so using the second or last one would give 1 here
    // instead of 300.
    EXPECT_DOUBLE_EQ(item->contentImageWidth, 300);
    EXPECT_DOUBLE_EQ(item->contentImageHeight, 450);
    EXPECT_EQ(item->contentImageSmallUrl, "s1");
    EXPECT_EQ(item->contentImageBigUrl, "b1");

    // Archived with everything, derived fields included.
    auto again = CommunityItem::initWithCoder(item->encodeWithCoder());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->identifer, 4294967396LL);
    EXPECT_EQ(again->picurls, item->picurls);
    // The derived fields must come back with the array, because readers use them directly.
    EXPECT_EQ(again->contentImageBigUrl, "b1");
}

TEST(CommunityItemTest, TopicsWithoutPicturesKeepPicurlsNull) {
    // keepsArray tells whether picurls is still an array after filling. Only a non-empty array is
    // kept; an empty one is treated like null, a missing key or text.
    struct Case { const char* json; bool keepsArray; };
    const Case cases[] = {
        {R"({"title": "t"})", false},
        {R"({"picurls": null})", false},
        {R"({"picurls": []})", false},
        {R"({"picurls": "x"})", false},
        {R"({"picurls": [{}]})", true},  // an empty first entry: kept, nothing derived
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto item = CommunityItem::initWithJsonExcludeKeyWord(Value::parse(c.json));
        EXPECT_EQ(item->picurls.is_array(), c.keepsArray);
        // The derived fields keep their defaults in every case, including the kept [{}], whose
        // first entry has no keys to read.
        EXPECT_DOUBLE_EQ(item->contentImageWidth, 0);
        EXPECT_EQ(item->contentImageSmallUrl, "");
        EXPECT_EQ(item->contentImageBigUrl, "");
    }
}

TEST(CommunityItemTest, PlainAssignmentStoresTheArrayAlone) {
    CommunityItem item;
    item.picurls = Value::parse(R"([{"width": 10, "bigpicture": "b"}])");
    EXPECT_EQ(item.contentImageBigUrl, "");
    // Only this setter derives the first picture's fields; assigning picurls directly leaves them
    // as they were. Code that changes the array on an existing record must therefore go through
    // the setter. Here it is given the record's own array, which must work too.
    item.setPicurlsByKey(item.picurls);
    EXPECT_EQ(item.contentImageBigUrl, "b");
    EXPECT_DOUBLE_EQ(item.contentImageWidth, 10);
}

TEST(CircleReplyItemTest, ReadsNumbersTolerantlyAndIdsWithAllBits) {
    // Keys and fields differ in spelling: toptype fills topType, and replyList fills replyLists.
    // The ids come both as numbers and as text, two of them above 32 bits.
    auto reply = CircleReplyItem::initWithDict(Value::parse(R"({
        "id": "12", "toptype": 2, "replyuserid": 6000000000, "praisenum": {"x": 1}, "position": null,
        "userid": "7000000001", "userlevel": 3, "screenname": "读者", "content": "好看",
        "createtime": "2026-03-14 15:09:26", "profileimageurl": "http://a", "replyList": [{"content": "c"}]})"));
    EXPECT_EQ(reply->identifer, 12);
    EXPECT_EQ(reply->topType, 2);
    EXPECT_EQ(reply->replyUserId, 6000000000LL);
    EXPECT_EQ(reply->userid, 7000000001LL);
    // An object where a number belongs reads as 0, just as the null position does, and the rest of
    // the record is still filled.
    EXPECT_EQ(reply->praiseNum, 0);
    EXPECT_EQ(reply->position, 0);
    EXPECT_EQ(reply->screenName, "读者");
    ASSERT_TRUE(reply->replyLists.is_array());
    EXPECT_EQ(reply->replyLists.size(), 1u);

    // An object or a text in place of the reply list leaves null, not an empty array, so callers
    // must test for an array before walking it.
    EXPECT_TRUE(CircleReplyItem::initWithDict(Value{{"replyList", {{"a", 1}}}})->replyLists.is_null());
    EXPECT_TRUE(CircleReplyItem::initWithDict(Value{{"replyList", "text"}})->replyLists.is_null());
}

TEST(UserAdminModelTest, FillsFromARightsElement) {
    auto right = UserAdminModel::initWithJsonExcludeKeyWord(Value::parse(R"({
        "functionno": 7, "roleid": 2, "functionid": "31", "functiontype": 3, "name": 55,
        "communitysectionid": 1200, "communityid": 2})"));
    // Conversion follows the field's type, not the reply's: the number 7 becomes text here, while
    // the text "31" becomes a number below.
    EXPECT_EQ(right->functionno, "7");
    EXPECT_EQ(right->functionid, 31);
    EXPECT_EQ(right->functiontype, UserAdminModel::kFunctionDelete);
    // The name is kept as the JSON value delivered, so 55 stays a number, and it is still a number
    // after archiving.
    EXPECT_EQ(right->name, Value(55));
    auto again = UserAdminModel::initWithCoder(right->encodeWithCoder());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->communitysectionid, 1200);
    EXPECT_EQ(again->name, Value(55));
}

TEST(BookListModelTest, DescriptionFillsContentAndIdIsNotCopied) {
    auto model = BookListModel::initWithJsonExcludeKeyWord(Value::parse(R"({
        "id": 5, "specialid": 31, "name": "热血", "description": "介绍", "coverurl": "c", "position": 2})"));
    // The entry carries both id 5 and specialid 31; the different values show that id does not
    // overwrite specialid.
    EXPECT_EQ(model->specialid, 31);
    EXPECT_EQ(model->content, "介绍");
    EXPECT_EQ(model->name, "热血");
    EXPECT_EQ(model->position, 2);
}

TEST(RecommentCircleModelTest, FillsFromAReplyDictionary) {
    // The unknown key "other" must be skipped without disturbing the fields around it.
    auto circle = RecommentCircleModel::initWithJsonExcludeKeyWord(
        Value{{"id", 12}, {"communityid", 2}, {"sectiontitle", "海贼王"}, {"other", 1}});
    EXPECT_EQ(circle->identifer, 12);
    EXPECT_EQ(circle->communityid, 2);
    EXPECT_EQ(circle->sectiontitle, "海贼王");
}

TEST(SearchBookItemTest, IdGoesToBookIdAndNumbersBecomeText) {
    auto item = SearchBookItem::initWithJson(
        Value{{"id", 10001}, {"name", "n"}, {"author", "a"}, {"coverurl", "c"}, {"bigbookview", 12345}});
    // The record has no number fields for these two keys: 10001 and 12345 are both stored as
    // decimal text.
    EXPECT_EQ(item->bookId, "10001");
    EXPECT_EQ(item->bigbookview, "12345");
}

TEST(OptionalTextRecordsTest, AbsentAndEmptyTextsSurviveArchivingApart) {
    // partname is never set while lastreadtime is set to empty text, so one archive covers both
    // states. If they came back alike, a later shelf synchronisation would send a key it should
    // omit, or omit one it should send.
    CollectPostDataInfoModel record;
    record.bigbookid = 8000000000LL;
    record.lastreadtime = "";
    auto again = CollectPostDataInfoModel::initWithCoder(record.encodeWithCoder());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->bigbookid, 8000000000LL);
    EXPECT_FALSE(again->partname.has_value());
    // Asserted first because the next check dereferences the optional.
    ASSERT_TRUE(again->lastreadtime.has_value());
    EXPECT_EQ(*again->lastreadtime, "");

    auto comment = PageDanMaKuModel::initWithJson(Value{{"pageid", 77}, {"pagetype", nullptr}, {"content", "弹幕"}});
    EXPECT_EQ(comment->pageid, std::optional<std::string>("77"));
    // A JSON null counts as absent; it must not turn into empty text or the word "null".
    EXPECT_FALSE(comment->pagetype.has_value());
    EXPECT_EQ(comment->content, std::optional<std::string>("弹幕"));
}

TEST(TarnStampDownloadItemTest, ArchivesItsFourTexts) {
    TarnStampDownloadItem pack;
    pack.icon = "i";
    pack.mainTitle = "m";
    pack.downloadUrl = "d";
    // Goes through the list helpers, so a whole vector is archived and restored. The vector holds
    // a copy of pack, made by make_shared.
    auto list = unarchiveModels<TarnStampDownloadItem>(
        archiveModels(std::vector<std::shared_ptr<TarnStampDownloadItem>>{std::make_shared<TarnStampDownloadItem>(pack)}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->mainTitle, "m");
    // subTitle was never set. It is plain text, not optional, so it comes back empty and cannot be
    // told apart from one set to "".
    EXPECT_EQ(list[0]->subTitle, "");
}

}  // namespace
