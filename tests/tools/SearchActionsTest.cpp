// The stand-in server's hot words and suggestions over HTTP, and the search words it refuses.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/tools/ServerFixture.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/SearchActions.h"

namespace {
using apiserver::SampleCatalogue;
using Json = nlohmann::json;
using toolstest::ServerFixture;

class SearchActionsTest : public ServerFixture {
protected:
    // The zeros mark how far a call got: no HTTP reply leaves status at 0, and a reply that is no
    // JSON object sets status but leaves code at 0, so the checks on code fail instead of
    // throwing.
    struct Reply {
        int status = 0;
        int code = 0;
        std::string message;
        Json info;
    };

    // A plain GET of the action; `name`, when given, is escaped as the client escapes it.
    Reply get(const std::string& action, const std::string* name = nullptr, const std::string& more = "") {
        std::string path = "comic/" + action + "?type=2" + more;
        // A null pointer leaves the parameter out, while a pointer to an empty string sends
        // "name=". The suggestions test covers both cases.
        if (name) path += "&name=" + escape(*name);
        auto result = send(path);
        Reply out;
        if (!result.succeeded()) return out;
        out.status = result.response.status;
        Json envelope = json(result);
        // json() gives a discarded value for a body that is not JSON. Status is already set by
        // then, which the 414 check below relies on.
        if (!envelope.is_object()) return out;
        out.code = envelope.value("code", 0);
        out.message = envelope.value("code_msg", "");
        out.info = envelope["info"];
        return out;
    }

    static std::string escape(const std::string& text) {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        // The bytes must be unsigned: UTF-8 bytes from 0x80 up would be negative as signed chars
        // and index hex out of range. "字" is E5 AD 97 and becomes "%E5%AD%97"; "&" becomes "%26".
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    }

    static std::string repeated(const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    }

    const SampleCatalogue catalogue;
};

TEST_F(SearchActionsTest, HotWordsAreTenKeywordsWithThePagingWordAndAnAmpersandTitle) {
    Reply reply = get("hotsearch");
    ASSERT_EQ(reply.code, 200);
    const Json& list = reply.info["hotWordsList"];
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 10u);
    std::vector<std::string> words;
    for (const Json& entry : list) {
        // These two checks come before the conversion to std::string, which throws on another
        // type.
        ASSERT_TRUE(entry.is_object());
        ASSERT_TRUE(entry["keyword"].is_string());
        words.push_back(entry["keyword"]);
    }
    EXPECT_EQ(words.front(), SampleCatalogue::kPagingWord);
    EXPECT_NE(std::find(words.begin(), words.end(), "A&B"), words.end());

    // Every hot word finds something, and "A&B" finds exactly the comic of that title.
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        Reply found = get("searchbookauthor", &word, "&pindex=0&psize=20");
        ASSERT_EQ(found.code, 200);
        EXPECT_GT(found.info["data"]["totalcount"].get<long long>(), 0);
    }
    // Named because get takes a pointer. Escaped it travels as "A%26B"; a bare "&" would end the
    // parameter after "A" and search for the wrong word.
    const std::string ampersand = "A&B";
    Reply found = get("searchbookauthor", &ampersand, "&pindex=0&psize=20");
    ASSERT_EQ(found.info["data"]["totalcount"], 1);
    EXPECT_EQ(found.info["data"]["items"][0]["name"], "A&B");
    EXPECT_EQ(found.info["data"]["items"][0]["id"], SampleCatalogue::kAmpersandComicId);
}

TEST_F(SearchActionsTest, SuggestionsAreUpToTenTitlesHoldingTheText) {
    struct Case {
        std::string name;
        std::vector<std::string> expected;  // empty: the first ten titles holding the name
        std::size_t count;
    };
    std::vector<std::string> paging;
    // Takes ten consecutive ids from the first paging comic on. Each must exist in the catalogue,
    // as the result of comic(id) is dereferenced unchecked.
    for (long long id = SampleCatalogue::kFirstPagingComicId; paging.size() < 10; ++id) paging.push_back(catalogue.comic(id)->name);
    const Case cases[] = {
        {SampleCatalogue::kPagingWord, paging, 10},
        {"A&B", {"A&B"}, 1},
        {"C++", {SampleCatalogue::kPlusPlusComicName}, 1},
        {"Rock'n", {SampleCatalogue::kApostropheComicName}, 1},
        {"无此书", {}, 0},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = get("searchindex", &c.name);
        ASSERT_EQ(reply.code, 200);
        const Json& items = reply.info["data"]["items"];
        ASSERT_TRUE(items.is_array());
        std::vector<std::string> names;
        for (const Json& item : items) names.push_back(item["name"]);
        // Vector equality also pins the order, so the paging titles must come back by rising id.
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(names.size(), c.count);
    }
    // Without a name at all there is nothing to suggest either.
    Reply bare = get("searchindex");
    ASSERT_EQ(bare.code, 200);
    // Here the name parameter is absent, unlike the last case above, which sends it empty.
    EXPECT_TRUE(bare.info["data"]["items"].empty());
}

TEST_F(SearchActionsTest, LongWordsAndControlCharactersAreRefusedBySuggestionsAndSearch) {
    // An address longer than the server reads (8,192 bytes) is refused before any action sees it.
    enum Outcome { kAccepted, kRefused, kAddressTooLong };
    struct Case {
        const char* what;
        std::string name;
        Outcome outcome;
    };
    // The limit is 100 UTF-16 units, not bytes or code points: 100 "字" take 300 bytes and pass,
    // while 50 emoji make 100 units and one more letter makes 101. The 300 characters escape to
    // 2,700 bytes, still short enough an address for the action itself to refuse them; 10,000
    // letters are not.
    const Case cases[] = {
        {"100 characters", repeated("字", 100), kAccepted},
        {"101 characters", repeated("字", 101), kRefused},
        {"50 emoji, 100 UTF-16 units", repeated("😀", 50), kAccepted},
        {"50 emoji and a letter", repeated("😀", 50) + "a", kRefused},
        {"300 characters", repeated("漫", 300), kRefused},
        {"10,000 letters", repeated("a", 10000), kAddressTooLong},
        {"a pasted line break", "星辰\n传说", kRefused},
        {"a carriage return", "星辰\r", kRefused},
        {"a tab", "星\t辰", kRefused},
        {"marks a query would split on", "a=b#c&d%e+f", kAccepted},
        {"a quote and a comment", "'; drop table search_history; --", kAccepted},
    };
    for (const Case& c : cases) {
        for (const char* action : {"searchindex", "searchbookauthor"}) {
            SCOPED_TRACE(std::string(c.what) + " " + action);
            Reply reply = get(action, &c.name, "&pindex=0&psize=20");
            if (c.outcome == kAccepted) {
                EXPECT_EQ(reply.code, 200);
                // An accepted word need not find anything; the list just has to be there, even if
                // empty.
                EXPECT_TRUE(reply.info["data"]["items"].is_array());
            } else if (c.outcome == kAddressTooLong) {
                // This refusal shows in the HTTP status, whereas a word the action refuses is told
                // by the code inside the JSON reply.
                EXPECT_EQ(reply.status, 414);
            } else {
                EXPECT_EQ(reply.code, 400);
                EXPECT_EQ(reply.message, "参数错误");
            }
        }
    }
}

}  // namespace
