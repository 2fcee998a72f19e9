// The stand-in server's recommended comics ("gltj_v2", plain POST) in the forms of the reader's end
// page, the search's empty result and the empty shelf, and its answers to malformed bodies.
#include <algorithm>
#include <set>

#include "tests/tools/ServerFixture.h"
#include "tools/apiserver/RecommendActions.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace {
using apiserver::SampleCatalogue;
using apiserver::SampleComic;
using Json = nlohmann::json;
using toolstest::ServerFixture;

class RecommendActionsTest : public ServerFixture {
protected:
    struct Reply {
        int code = 0;
        std::string message;
        Json info;
    };

    Reply post(const std::string& body) {
        auto result = send("comic/gltj_v2", "POST", body);
        Reply out;
        if (!result.succeeded()) return out;
        Json envelope = json(result);
        out.code = envelope.value("code", 0);
        out.message = envelope.value("code_msg", "");
        out.info = envelope["info"];
        return out;
    }

    std::vector<long long> ids(const Json& list) const {
        std::vector<long long> out;
        for (const auto& e : list) out.push_back(e.at("bigbook_id").get<long long>());
        return out;
    }

    // Every entry has exactly the three keys, a catalogue comic's name and an absolute cover.
    void expectEntries(const Json& list) const {
        ASSERT_TRUE(list.is_array());
        for (const auto& e : list) {
            ASSERT_EQ(e.size(), 3u) << e.dump();
            const SampleComic* c = catalogue.comic(e.at("bigbook_id").get<long long>());
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(e.at("bigbook_name"), c->name);
            EXPECT_EQ(e.at("coverurl"), server.baseUrl() + c->coverPath);
        }
    }

    // The views of the listed comics never rise.
    void expectMostViewedFirst(const Json& list) const {
        for (std::size_t i = 1; i < list.size(); ++i)
            EXPECT_GE(catalogue.comic(list[i - 1]["bigbook_id"])->bigbookview, catalogue.comic(list[i]["bigbook_id"])->bigbookview);
    }

    // The catalogue's most viewed comics.
    std::vector<long long> mostViewed(std::size_t count) const {
        std::vector<const SampleComic*> all;
        for (const auto& c : catalogue.comics()) all.push_back(&c);
        std::stable_sort(all.begin(), all.end(), [](auto a, auto b) { return a->bigbookview > b->bigbookview; });
        std::vector<long long> out;
        for (std::size_t i = 0; i < count; ++i) out.push_back(all[i]->bigbookid);
        return out;
    }

    // The comics of a subject, most viewed first.
    std::vector<long long> ofSubject(const std::string& subject) const {
        std::vector<long long> out;
        for (long long id : mostViewed(catalogue.comics().size()))
            if (catalogue.comic(id)->keyword == subject) out.push_back(id);
        return out;
    }

    SampleCatalogue catalogue;
};

TEST_F(RecommendActionsTest, ReaderFormListsTheSubjectsComicsOffTheShelfThenTheMostViewed) {
    const std::string subject = catalogue.comics().front().keyword;
    const auto all = ofSubject(subject);
    ASSERT_GT(all.size(), static_cast<std::size_t>(apiserver::kMaxSubjectComics) + 2);
    // The shelf holds the subject's most viewed comic and the third, as a number and as a text.
    const Json body{{"bigbookid", Json::array({std::to_string(all[0]), all[2]})},
                    {"authorname", Json::array({"苏北", "", "夏南"})},
                    {"subjectname", subject}};
    Reply reply = post(body.dump());
    ASSERT_EQ(reply.code, 200) << reply.message;
    ASSERT_TRUE(reply.info.contains("subjectBigBooks"));
    expectEntries(reply.info["subjectBigBooks"]);
    expectEntries(reply.info["topBigBooks"]);

    std::vector<long long> expected = {all[1]};
    for (std::size_t i = 3; expected.size() < static_cast<std::size_t>(apiserver::kMaxSubjectComics); ++i)
        expected.push_back(all[i]);
    EXPECT_EQ(ids(reply.info["subjectBigBooks"]), expected);
    EXPECT_EQ(ids(reply.info["topBigBooks"]), mostViewed(apiserver::kTopComicCount));
    expectMostViewedFirst(reply.info["topBigBooks"]);
}

TEST_F(RecommendActionsTest, ReaderFormWithoutAStoredComicListsNoSubjectComics) {
    // What the end page sends for a comic it has no row of.
    Reply reply = post(R"({"bigbookid": [], "authorname": [], "subjectname": ""})");
    ASSERT_EQ(reply.code, 200);
    EXPECT_EQ(reply.info["subjectBigBooks"], Json::array());
    EXPECT_EQ(ids(reply.info["topBigBooks"]), mostViewed(apiserver::kTopComicCount));
}

TEST_F(RecommendActionsTest, SearchFormListsComicsSharingASubjectWithTheGivenOnes) {
    // Two comics of different subjects: the answer draws on both and leaves both out.
    const SampleComic& first = catalogue.comics()[0];
    const SampleComic* second = nullptr;
    for (const auto& c : catalogue.comics())
        if (c.keyword != first.keyword) {
            second = &c;
            break;
        }
    ASSERT_NE(second, nullptr);
    Reply reply = post(Json{{"bigbookid", Json::array({first.bigbookid, std::to_string(second->bigbookid)})}}.dump());
    ASSERT_EQ(reply.code, 200) << reply.message;
    const Json& subjectComics = reply.info["subjectBigBooks"];
    expectEntries(subjectComics);
    EXPECT_EQ(subjectComics.size(), static_cast<std::size_t>(apiserver::kMaxSubjectComics));
    std::set<std::string> subjects;
    for (long long id : ids(subjectComics)) {
        EXPECT_NE(id, first.bigbookid);
        EXPECT_NE(id, second->bigbookid);
        subjects.insert(catalogue.comic(id)->keyword);
    }
    EXPECT_TRUE(std::includes(std::set<std::string>{first.keyword, second->keyword}.begin(),
                              std::set<std::string>{first.keyword, second->keyword}.end(), subjects.begin(),
                              subjects.end()));
    expectMostViewedFirst(subjectComics);
    EXPECT_EQ(ids(reply.info["topBigBooks"]), mostViewed(apiserver::kTopComicCount));
}

TEST_F(RecommendActionsTest, EmptyShelfFormsListOnlyTheMostViewed) {
    // No body, an empty object, an empty shelf, and a shelf of ids that are no decimal numbers.
    for (const std::string body : {"", "{}", R"({"bigbookid": []})", R"({"bigbookid": ["abc", -3, 1.5, null, "10001x"]})"}) {
        SCOPED_TRACE(body);
        Reply reply = post(body);
        ASSERT_EQ(reply.code, 200) << reply.message;
        EXPECT_FALSE(reply.info.contains("subjectBigBooks"));
        expectEntries(reply.info["topBigBooks"]);
        EXPECT_EQ(ids(reply.info["topBigBooks"]), mostViewed(apiserver::kTopComicCount));
    }
}

TEST_F(RecommendActionsTest, MalformedBodiesAreRefused) {
    for (const std::string body : {R"([10001])", R"("10001")", R"({"bigbookid": "10001"})", R"({"bigbookid": {"0": 10001}})",
                                   R"({"authorname": "苏北", "subjectname": "热血"})", R"({"authorname": [], "subjectname": 3})",
                                   R"({"subjectname": null})"}) {
        SCOPED_TRACE(body);
        Reply reply = post(body);
        EXPECT_EQ(reply.code, 400);
        EXPECT_EQ(reply.message, "参数错误");
    }
}

}  // namespace
