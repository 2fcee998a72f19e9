// Publishing a topic with its pictures, the upload form and its replies, and a user's topics and
// collected comics, against the stand-in's upload service and "adddiscuss_v2" on loopback.
#include "core/net/CommunityNetworkHelper.h"

#include "core/net/CircleReplyItem.h"
#include "core/net/MD5String.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/HttpClient.h"
#include "tests/core/net/NetworkServiceFixture.h"
#include "tools/apiserver/JpegWriter.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/PictureUploads.h"

namespace nettest {
namespace {

using apiserver::SampleCatalogue;
using apiserver::ServerReply;
using Topics = std::optional<NetworkService::ModelList<CommunityItem>>;
using Collected = std::optional<NetworkService::ModelList<PersonCollectModel>>;

// Both ids lie inside the range of sample users the server seeds. They have to be known there,
// because an upload under an unknown id such as 123456 is refused, and they have to differ for the
// ownership checks further down.
constexpr long long kAuthor = SampleCatalogue::kFirstUserId + 7;
constexpr long long kOtherUser = SampleCatalogue::kFirstUserId + 8;
constexpr long long kCircle = SampleCatalogue::kFirstSectionId;  // the first comic's circle
// Paths as the server records them, with the leading slash. The script's counts, delays and queued
// replies are looked up by these exact strings.
constexpr const char* kUpload = "/QVL.FileUpload/api/Uploadapi/AddPic";
constexpr const char* kPost = "/comic_v2/adddiscuss_v2";

// A real, decodable JPEG of the given size. Tests pick different sizes so that a picture can be
// recognised later by its width and height alone.
std::string jpeg(int width, int height) {
    return apiserver::encodeJpegRgb(width, height, apiserver::PagePainter::paint(width, height, 1));
}

class CommunityPublishingTest : public NetworkServiceFixture {
protected:
    // Both upload bases point at the local server, so uploads arrive there whichever one the
    // configuration picks. Signing in comes before opening the sealed channel because the channel
    // is bound to the user signed in at that moment.
    void SetUp() override {
        NetworkServiceFixture::SetUp();
        ASSERT_TRUE(NetServiceHosts::writeOverlay(servicesAt(server.baseUrl(), {{NetServiceHosts::kPicUploadBase, server.baseUrl()},
                                                                                {NetServiceHosts::kPicUploadTestBase, server.baseUrl()}})));
        signIn(kAuthor);
        openSealedChannel();
    }

    void TearDown() override {
        // The timeout is static state of the helper and outlives the fixture. Left at 0.5 seconds
        // it would carry over into the next test.
        CommunityNetworkHelper::setUploadTimeoutForTesting(std::nullopt);
        NetworkServiceFixture::TearDown();
    }

    // Runs the whole publishing path, pictures first and then the post, and returns once the
    // callback has delivered. Only the final outcome is returned; what went over the wire is read
    // from the server's script.
    Received<Value> publish(const PostNewTopicRequest& request) {
        Received<Value> got;
        CommunityNetworkHelper::postTopicWithRequest(request, got.block());
        await(got);
        return got;
    }

    // Uploads one picture without publishing anything, so that a test can choose the form fields
    // and the index itself, including ones that postTopicWithRequest would not produce.
    Received<Value> upload(const Value& params, const std::string& data, long long index) {
        Received<Value> got;
        CommunityNetworkHelper::postPictureWithParameters(params, data, index, got.block());
        await(got);
        return got;
    }

    // Community "2" and section kCircle are the same pair newestOfCircle() asks for. Changing one
    // without the other would make a published topic invisible to the tests that read it back.
    static PostNewTopicRequest circlePost(std::string title, std::string content) {
        PostNewTopicRequest request;
        request.communityId = "2";
        request.communitysectionid = std::to_string(kCircle);
        request.discusstype = "0";
        request.title = std::move(title);
        request.content = std::move(content);
        return request;
    }

    // The newest topic of the circle (the list of all its topics, newest first).
    std::shared_ptr<CommunityItem> newestOfCircle() {
        // Asks for page 1 with a single entry. A failed call and an empty circle both come back as
        // nullptr.
        Received<Topics> got;
        NetworkService::getBookDiscussListWithPage(1, 1, 2, kCircle, 0, 0, got.block());
        await(got);
        if (!got.result || got.result->empty()) return nullptr;
        return got.result->front();
    }

    // Waits up to 10 seconds for the body. A timeout also records a test failure, naming the
    // address.
    std::string fetch(const std::string& url) {
        // Shared with the callbacks, which may come after the wait ran out and this frame ended.
        auto body = std::make_shared<std::optional<std::string>>();
        // The error callback stores an empty string instead of leaving the optional unset, so a
        // failed request ends the wait at once. The caller then compares against "" and fails
        // there, without the 10 second delay.
        platform::net::HttpClient::shared().start(
            platform::net::HttpRequest(url), [body](const platform::net::HttpResponse& r) { *body = r.body; },
            [body](const platform::net::HttpError&) { *body = ""; });
        EXPECT_TRUE(runUntil([&] { return body->has_value(); }, 10.0)) << url;
        return body->value_or("");
    }

    // Gives a null value when nothing was posted, so comparisons on it fail instead of
    // dereferencing an empty optional.
    Value postedBody() {
        auto request = server.script().lastRequest(kPost);
        return request ? request->body : Value();
    }
};

TEST_F(CommunityPublishingTest, PublishingUploadsEveryPictureAndPostsOnlyWhenAllArrived) {
    // An empty script leaves the server to answer by its own rules. The field posts is also the
    // success flag: 0 means the call must end with a null result and the given error.
    struct Case {
        std::string name;
        std::function<void(apiserver::ServerScript&)> script;
        std::vector<std::string> images;
        int posts;
        std::optional<std::string> error;
    };
    // The widths 40, 50 and 60 identify the pictures in the posted list. In the failing cases at
    // least one upload goes wrong while another may well succeed, which shows that a single
    // failure is enough to hold back the post.
    const std::vector<Case> cases = {
        {"no images: one post, no upload", nullptr, {}, 1, std::nullopt},
        {"three images, the first upload slowed",
         [](apiserver::ServerScript& s) { s.delayNext(kUpload, 0.6); },
         {jpeg(40, 30), jpeg(50, 30), jpeg(60, 30)}, 1, std::nullopt},
        {"one upload answered 500",
         [](apiserver::ServerScript& s) { s.enqueueReply(kUpload, ServerReply::json(Value{{"code", 500}}, 500)); },
         {jpeg(40, 30), jpeg(50, 30), jpeg(60, 30)}, 0, "上传失败"},
        {"one upload times out",
         [](apiserver::ServerScript& s) {
             // The client gives up after 0.5 seconds while the server holds the reply for 3, so
             // the timeout wins with a wide margin even on a slow machine.
             CommunityNetworkHelper::setUploadTimeoutForTesting(0.5);
             s.delayNext(kUpload, 3);
         },
         {jpeg(40, 30), jpeg(50, 30)}, 0, "上传失败"},
        {"a picture that is no JPEG", nullptr, {jpeg(40, 30), "GIF89a not a picture"}, 0, "上传失败"},
        {"a picture above the size cap", nullptr,
         {jpeg(40, 30) + std::string(apiserver::PictureUploads::kMaxPictureBytes, '\0')}, 0, "上传失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Request counts are compared exactly for each case, so they have to start from zero. The
        // timeout is reset here as well, since the case that shortens it does not restore it.
        server.script().clear();
        CommunityNetworkHelper::setUploadTimeoutForTesting(std::nullopt);
        // Calling an empty std::function would throw, hence the check.
        if (c.script) c.script(server.script());
        auto request = circlePost("标题", "内容");
        request.images = c.images;
        auto got = publish(request);
        // The count equals the number of pictures in the failing cases too: one failed upload
        // neither cancels the others nor is tried again.
        EXPECT_EQ(server.script().requestCount(kUpload), static_cast<int>(c.images.size()));
        EXPECT_EQ(server.script().requestCount(kPost), c.posts);
        EXPECT_EQ(got.error, c.error);
        if (c.posts == 0) {
            EXPECT_TRUE(got.result.is_null());
            continue;
        }
        EXPECT_EQ(got.result, (Value{{"info", "success"}}));
        const Value body = postedBody();
        // Without pictures the key is missing altogether; it is not sent as an empty list.
        if (c.images.empty()) {
            EXPECT_FALSE(body.contains("listdiscusspic"));
            continue;
        }
        // The pictures in the order chosen, whichever upload finished first.
        ASSERT_TRUE(body["listdiscusspic"].is_array());
        ASSERT_EQ(body["listdiscusspic"].size(), 3u);
        // Index 0 expects 40, index 1 expects 50 and index 2 expects 60. A list filled in order of
        // arrival could put the slowed picture last and fail here.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(body["listdiscusspic"][i]["width"], 40 + 10 * static_cast<int>(i));
    }
}

// An absent community and an empty one are treated alike. The request carries a picture on
// purpose: if the check ran only before the post, the upload would already have been sent and
// would show up in the total.
TEST_F(CommunityPublishingTest, APostWithoutCommunityIsRefusedAtOnceAndSendsNothing) {
    for (std::optional<std::string> community : {std::optional<std::string>(), std::optional<std::string>("")}) {
        PostNewTopicRequest request;
        request.communityId = community;
        request.content = "内容";
        request.images = {jpeg(20, 20)};
        Received<Value> got;
        CommunityNetworkHelper::postTopicWithRequest(request, got.block());
        // There is no await before this line. The callback has to run inside the call itself, and
        // exactly once.
        EXPECT_EQ(got.calls, 1);
        EXPECT_TRUE(got.result.is_null());
        EXPECT_EQ(got.error, std::optional<std::string>("参数错误"));
    }
    // Gives a stray request time to reach the server before the total is read; checked
    // immediately, a late one would go unnoticed.
    EXPECT_TRUE(testsupport::settleReplies(0.1));
    EXPECT_EQ(server.script().totalRequests(), 0);
}

// Compares the complete set of keys, so an unset title, circle or type that slipped in as an empty
// string would fail. The request never sets "adopted", yet it is sent with the value "1".
TEST_F(CommunityPublishingTest, AbsentFieldsAreLeftOutAndTheKeyProvesTheUser) {
    PostNewTopicRequest request;
    request.communityId = "1";
    request.content = "只有内容";
    auto got = publish(request);
    ASSERT_EQ(got.result, (Value{{"info", "success"}})) << got.error.value_or("");
    const Value body = postedBody();
    std::set<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"userid", "key", "communityid", "content", "adopted"}));
    EXPECT_EQ(body["userid"], std::to_string(kAuthor));
    EXPECT_EQ(body["adopted"], "1");
    const std::string key = body["key"].get<std::string>();
    // The key is 32 upper-case hexadecimal digits, the length of an MD5 written as text.
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

// Covers three separate refusals, each with its own error text: a wrong key on a post, a wrong key
// on an upload, and a user id that does not match the sealed channel.
TEST_F(CommunityPublishingTest, AWrongKeyOrAnotherUsersIdIsRefused) {
    Received<Value> post;
    // Sent through NetHTTPServer directly because postTopicWithRequest takes no key from its
    // caller, so a wrong one can't be passed through it.
    NetHTTPServer::requestWithURLString("adddiscuss_v2",
                                        Value{{"userid", std::to_string(kAuthor)}, {"key", MD5String("guess" + std::to_string(kAuthor))},
                                              {"communityid", "1"}, {"content", "x"}},
                                        "POST", NetHTTPServer::kEncryptOptionSealed, post.block());
    await(post);
    EXPECT_TRUE(post.result.is_null());
    EXPECT_EQ(post.error, std::optional<std::string>("校验失败"));

    // The upload reports the refusal by its code, 401, inside the helper's general error text,
    // whereas the post above passes on a message of its own.
    auto picture = upload(Value{{"userid", std::to_string(kAuthor)}, {"key", "0123"}}, jpeg(20, 20), 0);
    EXPECT_TRUE(picture.result.is_null());
    EXPECT_EQ(picture.error, std::optional<std::string>("返回错误，错误码：401"));

    // This device's sealed channel belongs to the user who signed in on it.
    GlobalUserInfo::sharedInstance().setUid(std::to_string(kOtherUser));
    // Only the client's idea of the current user has changed; the channel was opened for kAuthor.
    // The helper now posts as kOtherUser, and the answer asks for a sign-in instead of reporting a
    // bad key.
    PostNewTopicRequest request;
    request.communityId = "1";
    request.content = "冒名";
    auto got = publish(request);
    EXPECT_TRUE(got.result.is_null());
    EXPECT_EQ(got.error, std::optional<std::string>("请先登录"));
    // Reads the server's state directly, so the check does not depend on what the client was told.
    // The newest topic of the community must not be the refused one.
    EXPECT_NE(state->topicList({.communityid = 1, .hasCommunity = true, .isgood = 0})[0]["content"], "冒名");
}

// The index appears twice in the form: 2 gives the field "picfile2" and the file name "2.jpg".
TEST_F(CommunityPublishingTest, TheUploadFormNamesThePictureByItsIndexAndCarriesEveryField) {
    const std::string picture = jpeg(64, 48);
    // The markup, the ready-made entity and the quotation marks would come out changed if a form
    // value were escaped or unescaped on the way. They are compared with the received fields at
    // the end.
    const Value params{{"userid", std::to_string(kAuthor)},
                       {"key", CommunityNetworkHelper::requestProof(std::to_string(kAuthor))},
                       {"title", "<b>标题</b>"},
                       {"content", "&amp; \"引号\""},
                       {"adopted", "1"}};
    auto got = upload(params, picture, 2);
    ASSERT_FALSE(got.result.is_null()) << got.error.value_or("");
    EXPECT_EQ(got.result["width"], 64);
    EXPECT_EQ(got.result["height"], 48);
    // The address in the reply can be fetched as it stands, and it returns the very bytes that
    // were uploaded, not a re-encoded picture.
    EXPECT_EQ(fetch(got.result["bigpicture"].get<std::string>()), picture);

    auto request = server.script().lastRequest(kUpload);
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->form.count("picfile2"));
    const auto& file = request->form.at("picfile2");
    EXPECT_EQ(file.fileName, "2.jpg");
    EXPECT_EQ(file.contentType, "image/jpeg");
    EXPECT_EQ(file.content, picture);
    for (const auto& [name, value] : params.items()) {
        ASSERT_TRUE(request->form.count(name)) << name;
        EXPECT_EQ(request->form.at(name).content, value.get<std::string>()) << name;
    }
}

// A result needs code 200 together with "info". A readable code other than 200 is put into the
// error text, and anything else becomes the unknown error.
TEST_F(CommunityPublishingTest, TheUploadReplyDecidesTheResultOrTheErrorText) {
    struct Case {
        std::string name;
        ServerReply reply;
        Value result;
        std::optional<std::string> error;
    };
    // The code 500 case carries a "code_msg" that must not reach the caller. The page that is no
    // JSON arrives with HTTP status 502, yet the text does not mention 502: the number comes from
    // the body, not from the status line.
    const std::vector<Case> cases = {
        {"code 200", ServerReply::json(Value{{"code", 200}, {"info", {{"picid", "7"}}}}), Value{{"picid", "7"}}, std::nullopt},
        {"code 500", ServerReply::json(Value{{"code", 500}, {"code_msg", "坏了"}}, 500), Value(), "返回错误，错误码：500"},
        {"empty body", ServerReply::text(""), Value(), "未知错误"},
        {"empty object", ServerReply::json(Value::object()), Value(), "未知错误"},
        {"not JSON", ServerReply::text("<html>502</html>", 502), Value(), "未知错误"},
        {"a bare value", ServerReply::json(Value(200)), Value(), "未知错误"},
        {"code 200 without info", ServerReply::json(Value{{"code", 200}}), Value(), "未知错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.script().enqueueReply(kUpload, c.reply);
        // The form has no key and would be refused by the server's own rules. The queued reply
        // answers in its place, one for each upload, so only the handling of the reply is tested.
        auto got = upload(Value{{"userid", "1"}}, jpeg(10, 10), 0);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.error, c.error);
    }

    // Nothing listens on the address: the transport's description.
    ASSERT_TRUE(NetServiceHosts::writeOverlay(
        servicesAt(server.baseUrl(), {{NetServiceHosts::kPicUploadBase, testsupport::unreachableAddress()}})));
    // The wording comes from the transport and may differ between systems, so the checks ask only
    // for some text.
    auto got = upload(Value{{"userid", "1"}}, jpeg(10, 10), 0);
    EXPECT_TRUE(got.result.is_null());
    ASSERT_TRUE(got.error);
    EXPECT_FALSE(got.error->empty());
}

TEST_F(CommunityPublishingTest, TheUploadHostIsTheConfiguredHttpAddressTheTestSwitchPicks) {
    // An address where connections fail. Putting it on one side and the live server on the other
    // lets success or failure tell which side was picked.
    const std::string closed = testsupport::unreachableAddress();
    // Rewrites both bases together, so each step starts from a known pair and nothing remains from
    // the previous one.
    auto hosts = [&](const std::string& production, const std::string& test) {
        ASSERT_TRUE(NetServiceHosts::writeOverlay(servicesAt(
            server.baseUrl(), {{NetServiceHosts::kPicUploadBase, production}, {NetServiceHosts::kPicUploadTestBase, test}})));
    };
    // Starts from the bundled plist and writes a full copy with one key changed to the overlay, so
    // the other settings keep their values. An unreadable plist counts as an empty dictionary.
    auto testSwitch = [](int on) {
        Value config = platform::PropertyList::readFile(platform::Bundle::resourcesDir() / "ComicConfig.plist").value_or(Value::object());
        config["isHttpTest"] = on;
        ASSERT_TRUE(platform::PropertyList::writeFile(platform::HomeFolder::resourceOverlay() / "ComicConfig.plist", config));
    };
    const Value params{{"userid", std::to_string(kAuthor)}, {"key", CommunityNetworkHelper::requestProof(std::to_string(kAuthor))}};

    hosts(closed, server.baseUrl());
    testSwitch(1);
    // The path is appended to the base without a separator, so a configured base has to end in a
    // slash.
    EXPECT_EQ(CommunityNetworkHelper::uploadAddress(), server.baseUrl() + "QVL.FileUpload/api/Uploadapi/AddPic");
    EXPECT_FALSE(upload(params, jpeg(8, 8), 0).result.is_null());
    // With the switch off the closed production address is used. The upload fails even though the
    // test address would have worked, so there is no falling back from one to the other.
    testSwitch(0);
    EXPECT_TRUE(upload(params, jpeg(8, 8), 0).result.is_null());

    // An address of another scheme is never used.
    server.script().clear();
    // The switch is still 0 here, so the file address is the one selected. It yields an empty
    // upload address and an error, and the working test address receives no request.
    hosts("file:///tmp/", server.baseUrl());
    EXPECT_EQ(CommunityNetworkHelper::uploadAddress(), "");
    auto got = upload(params, jpeg(8, 8), 0);
    EXPECT_TRUE(got.result.is_null());
    EXPECT_TRUE(got.error);
    EXPECT_EQ(server.script().requestCount(kUpload), 0);
}

TEST_F(CommunityPublishingTest, APublishedTopicComesBackFirstOnItsCirclesFirstPageWithItsPictures) {
    auto request = circlePost("新话题", "正文");
    // One picture is wide and one is tall, so both a swapped order and a swapped width and height
    // would be noticed.
    request.images = {jpeg(120, 90), jpeg(90, 120)};
    auto got = publish(request);
    ASSERT_FALSE(got.result.is_null()) << got.error.value_or("");
    auto topic = newestOfCircle();
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->title, "新话题");
    EXPECT_EQ(topic->userid, kAuthor);
    // Every sample user's avatar is served, this author's too.
    EXPECT_TRUE(fetch(topic->profileimageurl).starts_with("\x89PNG")) << topic->profileimageurl;
    ASSERT_TRUE(topic->hasPictures());
    ASSERT_EQ(topic->picurls.size(), 2u);
    const int sizes[2][2] = {{120, 90}, {90, 120}};
    for (std::size_t i = 0; i < 2; ++i) {
        // Both addresses must serve the uploaded dimensions; the small picture is not scaled down
        // at these sizes.
        for (const char* key : {"smallpicture", "bigpicture"}) {
            auto size = apiserver::PictureUploads::jpegSize(fetch(topic->picurls[i][key].get<std::string>()));
            ASSERT_TRUE(size) << key;
            EXPECT_EQ(size->first, sizes[i][0]);
            EXPECT_EQ(size->second, sizes[i][1]);
        }
    }
    // A seeded topic's pictures are served at the sizes its entries give.
    auto seeded = state->topicList({.communityid = 1, .hasCommunity = true, .isgood = 0, .pagesize = 100});
    // One topic with pictures is enough, hence the break. These entries come straight from the
    // server's state with relative paths, so the base address is put in front; the client's model
    // above already holds complete addresses.
    for (const auto& t : seeded) {
        if (!t["picurls"].is_array()) continue;
        const Value& entry = t["picurls"][0];
        auto size = apiserver::PictureUploads::jpegSize(fetch(server.baseUrl() + entry["smallpicture"].get<std::string>()));
        ASSERT_TRUE(size);
        EXPECT_EQ(size->first, entry["width"]);
        EXPECT_EQ(size->second, entry["height"]);
        break;
    }
}

TEST_F(CommunityPublishingTest, TextsTravelSealedAndComeBackByteForByteUpToTheContentCap) {
    std::string longText;
    // Each of these characters takes three bytes in UTF-8, so the text is 10000 characters but
    // 30000 bytes. It is accepted although 20001 plain letters are not, which shows that the cap
    // does not count bytes.
    for (int i = 0; i < 10000; ++i) longText += "漫";
    const std::vector<std::string> texts = {"<script>alert('x')</script>", "&amp; &lt;b&gt;", longText,
                                            "表情😀👍🏽 \"双引号\" '单引号' \\反斜杠"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 30));
        // Titles have a cap of their own, far below the text's.
        const std::string title = text == longText ? longText.substr(0, 200 * 3) : text;
        auto got = publish(circlePost(title, text));
        ASSERT_FALSE(got.result.is_null()) << got.error.value_or("");
        auto topic = newestOfCircle();
        ASSERT_TRUE(topic);
        EXPECT_EQ(topic->title, title);
        EXPECT_EQ(topic->content, text);
    }
    // The cap is inclusive: 20000 letters pass and 20001 are refused.
    EXPECT_FALSE(publish(circlePost("", std::string(20000, 'a'))).result.is_null());
    auto tooLong = publish(circlePost("", std::string(20001, 'a')));
    EXPECT_TRUE(tooLong.result.is_null());
    EXPECT_EQ(tooLong.error, std::optional<std::string>("内容过长"));
    // The refused text left no trace, not even a shortened one: the newest topic is still the one
    // with exactly 20000 letters.
    EXPECT_EQ(newestOfCircle()->content, std::string(20000, 'a'));
}

TEST_F(CommunityPublishingTest, TitlesOverTheirCapAreRefusedSoThatNoTitleEmptiesACircle) {
    // Five titles of 2 MB would make the circle's first page larger than the client takes.
    const std::string huge(2 * 1024 * 1024, 't');
    // An oversized title is refused with the same message as an oversized text, so the message
    // does not tell which of the two was too long.
    for (int i = 0; i < 5; ++i) {
        auto got = publish(circlePost(huge, "大标题"));
        EXPECT_TRUE(got.result.is_null());
        EXPECT_EQ(got.error, std::optional<std::string>("内容过长"));
    }
    // 200 characters is the longest title that passes and one more is refused. At three bytes each
    // the accepted title is 600 bytes long, so this cap does not count bytes either.
    std::string longest;
    for (int i = 0; i < 200; ++i) longest += "标";
    EXPECT_TRUE(publish(circlePost(longest + "标", "长一字")).result.is_null());
    ASSERT_FALSE(publish(circlePost(longest, "最长的标题")).result.is_null());

    Received<Topics> page;
    // After the refused giants an ordinary first page of 20 must still load and must start with
    // the longest allowed title.
    NetworkService::getBookDiscussListWithPage(1, 20, 2, kCircle, 0, 0, page.block());
    await(page);
    ASSERT_TRUE(page.result) << page.error.value_or("");
    ASSERT_FALSE(page.result->empty());
    EXPECT_EQ(page.result->front()->title, longest);
}

TEST_F(CommunityPublishingTest, APostNamesOnlyPicturesItsAuthorUploaded) {
    // The proof is computed from the id passed in, so a test can make a matching one for users who
    // are not signed in here.
    auto proofOf = [](long long userid) { return CommunityNetworkHelper::requestProof(std::to_string(userid)); };
    // kAuthor is signed in, but the upload runs as kOtherUser and succeeds. The upload checks the
    // id against the key in its form, not against the sealed channel as the post does.
    auto others = upload(Value{{"userid", std::to_string(kOtherUser)}, {"key", proofOf(kOtherUser)}}, jpeg(20, 20), 0);
    ASSERT_FALSE(others.result.is_null()) << others.error.value_or("");
    const std::string picid = others.result["picid"].get<std::string>();
    // Picture ids are 32 lower-case hexadecimal digits, not a running number that could be counted
    // up from a known one.
    EXPECT_EQ(picid.size(), 32u);
    EXPECT_EQ(picid.find_first_not_of("0123456789abcdef"), std::string::npos);

    // Posts any picture entry it is given. postTopicWithRequest would build the list from its own
    // uploads and could not name somebody else's picture.
    auto post = [&](const Value& picture) {
        Received<Value> got;
        NetHTTPServer::requestWithURLString("adddiscuss_v2",
                                            Value{{"userid", std::to_string(kAuthor)}, {"key", proofOf(kAuthor)},
                                                  {"communityid", "1"}, {"content", "图"},
                                                  {"listdiscusspic", Value::array({picture})}},
                                            "POST", NetHTTPServer::kEncryptOptionSealed, got.block());
        await(got);
        return got;
    };
    // Another user's picture, and ids counted up from 1.
    for (const Value& picture : {others.result, Value{{"picid", "1"}}, Value{{"picid", "2"}}}) {
        SCOPED_TRACE(picture.dump());
        auto got = post(picture);
        EXPECT_TRUE(got.result.is_null());
        EXPECT_EQ(got.error, std::optional<std::string>("图片不存在"));
    }
    // The counterpart to the refusals: the same post with the author's own picture goes through,
    // so the owner is what made the difference.
    auto own = upload(Value{{"userid", std::to_string(kAuthor)}, {"key", proofOf(kAuthor)}}, jpeg(20, 20), 0);
    ASSERT_FALSE(own.result.is_null());
    EXPECT_FALSE(post(own.result).result.is_null());
    // A user the server does not know can't upload.
    auto stranger = upload(Value{{"userid", "123456"}, {"key", proofOf(123456)}}, jpeg(20, 20), 0);
    // The key matches the id, so the refusal is due to the unknown user and not to a failed proof.
    EXPECT_TRUE(stranger.result.is_null());
}

TEST_F(CommunityPublishingTest, AUsersTopicsAndCollectedComics) {
    Received<Topics> none;
    // A user without topics gives an empty list, which is a result and not an error.
    CommunityNetworkHelper::getUserTopicDataWithPageNum(1, 999999, none.block());
    await(none);
    ASSERT_TRUE(none.result);
    EXPECT_TRUE(none.result->empty());
    EXPECT_EQ(receivedParams("/comic/getdiscusslist_v2"),
              (Value{{"userid", "999999"}, {"pageno", "1"}, {"pagesize", "20"}, {"sort", "1"}, {"isgood", "2"},
                     {"communityid", "1"}, {"type", "1"}}));

    // Published in community "1" because the topic list asks for that community, as the parameters
    // above show. A post to the circle would not be looked for.
    PostNewTopicRequest request;
    request.communityId = "1";
    request.content = "我的话题";
    ASSERT_FALSE(publish(request).result.is_null());
    Received<Topics> mine;
    CommunityNetworkHelper::getUserTopicDataWithPageNum(1, kAuthor, mine.block());
    await(mine);
    ASSERT_TRUE(mine.result);
    ASSERT_FALSE(mine.result->empty());
    for (const auto& topic : *mine.result) EXPECT_EQ(topic->userid, kAuthor);

    Received<Collected> empty;
    CommunityNetworkHelper::getPersonCollectDataWithUserid(kAuthor, empty.block());
    await(empty);
    // Unlike the topics, a user with nothing collected gives no result at all instead of an empty
    // list. Callers have to handle both forms.
    EXPECT_FALSE(empty.result);
    EXPECT_EQ(receivedParams("/comic/bigbookcollectlist"), (Value{{"userid", std::to_string(kAuthor)}}));

    const auto& comic = state->catalogue().comics().front();
    // Only the reading position is stored here, with its numbers as text. The name, author and
    // cover checked below are not part of this entry; they match the catalogue's comic with the
    // same bigbookid, and the cover path has become a complete address.
    state->syncCollection(std::to_string(kAuthor),
                          Value::array({Value{{"bigbookid", std::to_string(comic.bigbookid)}, {"bookid", "200001"},
                                              {"partid", "5"}, {"pageindex", "3"}, {"partname", "第5话"},
                                              {"lastreadtime", "2026-01-02 10:00:00"}, {"type", "0"}}}));
    Received<Collected> collected;
    CommunityNetworkHelper::getPersonCollectDataWithUserid(kAuthor, collected.block());
    await(collected);
    ASSERT_TRUE(collected.result);
    ASSERT_EQ(collected.result->size(), 1u);
    const auto& model = *collected.result->front();
    EXPECT_EQ(model.bigbookid, comic.bigbookid);
    EXPECT_EQ(model.bookid, 200001);
    EXPECT_EQ(model.partid, 5);
    EXPECT_EQ(model.pageindex, 3);
    EXPECT_EQ(model.partname, "第5话");
    EXPECT_EQ(model.lastreadtime, "2026-01-02 10:00:00");
    EXPECT_EQ(model.name, comic.name);
    EXPECT_EQ(model.author, comic.author);
    EXPECT_EQ(model.coverurl, server.baseUrl() + comic.coverPath);

    // Id 0 names nobody: no request.
    auto sent = sentFromNow({"/comic/getdiscusslist_v2", "/comic/bigbookcollectlist"});
    // Both paths were already requested above, so the count starts from this point. The callbacks
    // still have to run for id 0, otherwise the two awaits would not be satisfied.
    Received<Topics> nobody;
    CommunityNetworkHelper::getUserTopicDataWithPageNum(1, 0, nobody.block());
    Received<Collected> nobodysComics;
    CommunityNetworkHelper::getPersonCollectDataWithUserid(0, nobodysComics.block());
    await(nobody);
    await(nobodysComics);
    EXPECT_FALSE(nobody.result);
    EXPECT_FALSE(nobodysComics.result);
    EXPECT_EQ(sent.settledCount(), 0);
}

// Needs no server or fixture, as it only builds models from dictionaries. An id that is not
// accepted becomes 0, the same value the user calls above treat as nobody.
TEST(CommunityIdsTest, IdsSentAsTextCountOnlyWhenPlainDecimal) {
    struct Case {
        Value id;
        long long expected;
    };
    // The whole text has to be digits. "12abc" and "12'3" give 0 and not 12, as a conversion
    // stopping at the first bad character would; a leading space or minus sign is refused too.
    for (const auto& c : std::vector<Case>{{Value("123"), 123}, {Value(123), 123}, {Value("12'3"), 0},
                                           {Value(" 12"), 0}, {Value("-5"), 0}, {Value("12abc"), 0}, {Value(), 0}}) {
        SCOPED_TRACE(c.id.dump());
        // The same value goes into all three id fields, so a field that was read by a looser rule
        // would stand out.
        auto reply = CircleReplyItem::initWithDict(Value{{"id", c.id}, {"userid", c.id}, {"replyuserid", c.id}});
        EXPECT_EQ(reply->identifer, c.expected);
        EXPECT_EQ(reply->userid, c.expected);
        EXPECT_EQ(reply->replyUserId, c.expected);
        auto topic = CommunityItem::initWithJsonExcludeKeyWord(Value{{"id", c.id}, {"userid", c.id}});
        EXPECT_EQ(topic->identifer, c.expected);
        EXPECT_EQ(topic->userid, c.expected);
        // A reply's dictionary builds the same reply again.
        auto again = CircleReplyItem::initWithDict(reply->toDict());
        EXPECT_EQ(again->identifer, reply->identifer);
    }
}

}  // namespace
}  // namespace nettest
