// The stand-in server's classification over HTTP: the subject list and the filters of the comic
// query, page by page, and the refusal of filters that are no decimal numbers.
#include <functional>
#include <set>
#include <tuple>

#include "tests/tools/ServerFixture.h"
#include "tools/apiserver/ClassifyActions.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {
using apiserver::DeviceSession;
using apiserver::SampleCatalogue;
using apiserver::SealedEnvelope;
using Json = nlohmann::json;
using toolstest::ServerFixture;

using toolstest::kIv;
using toolstest::kKey;

// Seals filter queries, opens the answers and compares the comics they give with expectations
// worked out from a SampleCatalogue built in the test itself. SetUp registers the session whose
// token, key and IV query() then uses, so that the server can open the body and the test can open
// the reply. allIds() calls query() page after page and joins the ids, which lets a test compare a
// whole filtered list, order included. The subject list is the exception: it is a plain action and
// is read without a session.
class ClassifyActionsTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        server.sessions().put(DeviceSession{"device-1", kKey, kIv, "tok-1"});
    }

    // Code, message and the opened info of one sealed query.
    std::tuple<int, std::string, Json> query(const Json& body) {
        auto result = send("comic_v2/comicsfilterlist_v2?token=tok-1", "POST", SealedEnvelope::seal(body.dump(), kKey, kIv));
        // Code 0 stands for a transfer that failed; the tests expect 200 or 400, so they fail on
        // the code and not on parsing a missing body.
        if (!result.succeeded()) return {0, "", Json()};
        Json envelope = json(result);
        Json info = envelope["info"];
        // Only a 200 reply carries sealed text; a refusal's info is passed on as it came. Text
        // that does not open becomes JSON null, in which "comicsList" then reads as an empty list.
        if (envelope.value("code", 0) == 200)
            info = Json::parse(SealedEnvelope::open(info.get<std::string>(), kKey, kIv).value_or("null"));
        return {envelope.value("code", 0), envelope.value("code_msg", ""), info};
    }

    // The ids of every page of the filtered query, asked until a page comes back short.
    std::vector<long long> allIds(Json body) {
        std::vector<long long> ids;
        // The bound of 19 pages keeps a server that repeats full pages from looping for ever; it
        // also limits what can be collected to 19 * 20 = 380 comics.
        for (int page = 1; page < 20; ++page) {
            body["pageno"] = std::to_string(page);
            auto [code, message, info] = query(body);
            EXPECT_EQ(code, 200) << message;
            const Json& list = info["comicsList"];
            for (const auto& c : list) ids.push_back(c["bigbook_id"].get<long long>());
            // No page size is sent, so 20 has to match the action's default. A total that is a
            // multiple of 20 costs one more request: 40 comics end at an empty third page.
            if (list.size() < 20) break;
        }
        return ids;
    }
};

TEST_F(ClassifyActionsTest, SubjectListHasEightSubjectsWithIdsOneToEight) {
    auto result = send("comic/sorttypelist?channelid=store");
    ASSERT_TRUE(result.succeeded());
    const Json list = json(result)["info"]["subjectList"];
    ASSERT_EQ(list.size(), 8u);
    std::set<long long> ids;
    std::set<std::string> names;
    for (const auto& s : list) {
        ids.insert(s["subject_id"].get<long long>());
        names.insert(s["subject_name"].get<std::string>());
    }
    EXPECT_EQ(ids, (std::set<long long>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(names.size(), 8u);
    EXPECT_TRUE(names.count("奇幻🔮"));
}

TEST_F(ClassifyActionsTest, FiltersNarrowTheCatalogueByPosition) {
    const SampleCatalogue catalogue;
    const auto& comics = catalogue.comics();
    struct Case {
        const char* what;
        Json filters;
        std::function<bool(std::size_t)> keeps;
    };
    // The progresstype filter is one higher than the catalogue's value: "2" keeps comics with 1,
    // "1" those with 0. Area "5" switches the filter off, while "0" is an area like the others. An
    // unknown subject is still answered with 200, since allIds() expects that code, but with no
    // rows.
    const std::vector<Case> cases = {
        {"no filter: the whole catalogue", Json::object(), [](std::size_t) { return true; }},
        {"sort alone filters nothing", {{"sort", "0"}}, [](std::size_t) { return true; }},
        {"subject 1", {{"subject", "1"}}, [](std::size_t i) { return apiserver::subjectOfComic(i) == 1; }},
        {"area 5 is every area", {{"area", "5"}}, [](std::size_t) { return true; }},
        {"area 2", {{"area", "2"}}, [](std::size_t i) { return apiserver::areaOfComic(i) == 2; }},
        {"finished", {{"progresstype", "2"}}, [&](std::size_t i) { return comics[i].progresstype == 1; }},
        {"serialising", {{"progresstype", "1"}}, [&](std::size_t i) { return comics[i].progresstype == 0; }},
        {"subject and area together", {{"subject", "1"}, {"area", "0"}},
         [](std::size_t i) { return apiserver::subjectOfComic(i) == 1 && apiserver::areaOfComic(i) == 0; }},
        {"unknown subject: nothing", {{"subject", "99"}}, [](std::size_t) { return false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<long long> expected;
        for (std::size_t i = 0; i < comics.size(); ++i)
            if (c.keeps(i)) expected.push_back(comics[i].bigbookid);
        EXPECT_EQ(allIds(c.filters), expected);
    }
}

// A comic opened from a subject's results names that subject: the rows a subject filter gives carry
// the subject's own name, as the comic's detail does.
TEST_F(ClassifyActionsTest, TheComicsOfASubjectNameThatSubject) {
    auto result = send("comic/sorttypelist?channelid=store");
    ASSERT_TRUE(result.succeeded());
    const Json subjects = json(result)["info"]["subjectList"];
    for (const auto& subject : subjects) {
        const std::string name = subject["subject_name"].get<std::string>();
        SCOPED_TRACE(name);
        auto [code, message, info] = query({{"subject", std::to_string(subject["subject_id"].get<long long>())}});
        ASSERT_EQ(code, 200) << message;
        // Without this a subject with no comics would pass, as the loop below would check nothing.
        ASSERT_FALSE(info["comicsList"].empty());
        for (const auto& row : info["comicsList"]) {
            EXPECT_EQ(row["subject_name"], name) << row["bigbook_id"];
            EXPECT_EQ(row["key_name"], name) << row["bigbook_id"];
        }
    }
}

TEST_F(ClassifyActionsTest, OneSubjectFillsThreePagesAndShareFiltersNarrow) {
    // 45 comics are the least that make a third page worth having: 20, 20 and 5.
    EXPECT_GE(allIds({{"subject", "1"}}).size(), 45u);
    const std::size_t all = SampleCatalogue().comics().size();
    for (const char* key : {"sizetype", "update"}) {
        SCOPED_TRACE(key);
        // "1" has to keep a real part of the catalogue, neither nothing nor everything, while "0"
        // leaves it whole.
        const std::size_t one = allIds({{key, "1"}}).size();
        EXPECT_GT(one, 0u);
        EXPECT_LT(one, all);
        EXPECT_EQ(allIds({{key, "0"}}).size(), all);
    }
}

TEST_F(ClassifyActionsTest, FilterValuesThatAreNoDecimalNumbersAreRefused) {
    // The last value is a full-width digit one: a digit in Unicode, but not an ASCII decimal, so
    // it is refused like the sign and the fraction.
    for (const Json& filters : {Json{{"subject", "1x"}}, Json{{"area", "-1"}}, Json{{"progresstype", ""}},
                                Json{{"sizetype", "1.5"}}, Json{{"update", "１"}}}) {
        SCOPED_TRACE(filters.dump());
        auto [code, message, info] = query(filters);
        EXPECT_EQ(code, 400);
        EXPECT_EQ(message, "参数错误");
    }
}

}  // namespace
