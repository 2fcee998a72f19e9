/*
 * Checks how records built on Record are filled from JSON replies and how they come back from
 * archives. The small classes at the top list their fields in declareFields, and the tests take
 * them along two paths: initWithJson or initWithJsonExcludeKeyWord turns a dictionary into a
 * record, while encodeWithCoder makes an archive that initWithCoder reads back. An archive is
 * itself a Value holding "$class" and "$fields", so some tests build or edit one by hand to reach
 * states that encoding a record would not give. The tests share no state; each makes its own
 * records.
 */
#include "core/util/BaseObject.h"
#include "core/util/NetObj.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// Dark differs from the default of Chapter::shade, so a restored Dark proves that the value was
// read and not just left at its initial one.
enum class Shade { Light = 1, Dark = 2 };

// Holds one field of each kind the tests convert or archive. Its identifer is text while Shelf's
// is an integer, which lets the same "id" key be checked against both.
class Chapter : public Record<Chapter> {
public:
    static constexpr const char* kClassName = "TestChapter";
    std::string identifer;
    std::string name;
    int pageCount = 0;
    long long bookId = 0;
    double sizeMB = 0;
    float ratio = 0;
    bool hd = false;
    Shade shade = Shade::Light;
    Date added;
    Bytes thumb;
    std::vector<std::string> tags;
    Value extra;
    Value anything;

    static void declareFields(Fields<Chapter>& f) {
        f("identifer", &Chapter::identifer)("name", &Chapter::name)("pageCount", &Chapter::pageCount)
         ("bookId", &Chapter::bookId)("sizeMB", &Chapter::sizeMB)("ratio", &Chapter::ratio)("hd", &Chapter::hd)
         ("shade", &Chapter::shade)("added", &Chapter::added)("thumb", &Chapter::thumb)("tags", &Chapter::tags)
         ("extra", &Chapter::extra);
        // Declared through untyped, unlike the fields above: the round-trip test expects it in the
        // archive but null after restoring.
        f.untyped("anything", &Chapter::anything);
    }
};

// Names Chapter as its base in the second Record argument and declares just its own field; the
// inherited ones are reached through that base, so they must not be listed again here.
class SpecialChapter : public Record<SpecialChapter, Chapter> {
public:
    static constexpr const char* kClassName = "TestSpecialChapter";
    std::string badge;
    static void declareFields(Fields<SpecialChapter>& f) { f("badge", &SpecialChapter::badge); }
};

class Shelf : public Record<Shelf> {
public:
    static constexpr const char* kClassName = "TestShelf";
    long long identifer = 0;
    std::string title;
    std::shared_ptr<Chapter> latest;
    std::vector<std::shared_ptr<Chapter>> chapters;
    std::vector<std::string> undefinedKeys;

    static void declareFields(Fields<Shelf>& f) {
        f("identifer", &Shelf::identifer)("title", &Shelf::title)("latest", &Shelf::latest)("chapters", &Shelf::chapters);
    }
    // Records the keys that match no declared field, in the order they arrive, and drops their
    // values, so that a test can see what reached the hook.
    void setValueForUndefinedKey(const Value&, const std::string& key) override { undefinedKeys.push_back(key); }
};

// Declares token like any other field but also names it in ignoredKeys, so its absence from an
// archive can come from that list alone.
class Secretive : public Record<Secretive> {
public:
    static constexpr const char* kClassName = "TestSecretive";
    std::string token;
    std::string title;
    static void declareFields(Fields<Secretive>& f) { f("token", &Secretive::token)("title", &Secretive::title); }
    std::vector<std::string> ignoredKeys() const override { return {"token"}; }
};

// Has a field called "name", as Chapter does. A Chapter archive would therefore fit it by key, and
// a refusal has to come from the class.
class Unrelated : public Record<Unrelated> {
public:
    static constexpr const char* kClassName = "TestUnrelated";
    std::string name;
    static void declareFields(Fields<Unrelated>& f) { f("name", &Unrelated::name); }
};

class LoginRequest : public NetObj<LoginRequest> {
public:
    std::string netUid;
};

platform::Clock::WallTime at(long long micros) { return platform::Clock::WallTime(microseconds(micros)); }

// Passes the value through its binary encoding and back, so that a test sees what survives as
// bytes and not just the Value in memory.
Value cborRoundTrip(const Value& v) { return Value::from_cbor(Value::to_cbor(v)); }

TEST(BaseObjectTest, IdGoesToIdentiferOnlyWhenExcludingTheKeyWord) {
    Value reply = {{"id", 7}, {"name", "海贼"}};
    auto plain = Chapter::initWithJson(reply);
    EXPECT_EQ(plain->identifer, "");
    EXPECT_EQ(plain->name, "海贼");
    auto withId = Chapter::initWithJsonExcludeKeyWord(reply);
    EXPECT_EQ(withId->identifer, "7");  // a text field holds the number's text

    // A 64-bit id beyond a double's exact range stays exact in an integer identifer.
    auto shelf = Shelf::initWithJsonExcludeKeyWord({{"id", 9007199254740993LL}});
    // The number is 2^53 + 1. Read by way of a double it would become 9007199254740992, so the
    // comparison fails if the conversion ever goes through floating point.
    EXPECT_EQ(shelf->identifer, 9007199254740993LL);
    EXPECT_EQ(Shelf::initWithJsonExcludeKeyWord({{"id", "123456789012"}})->identifer, 123456789012LL);
}

TEST(BaseObjectTest, FillsEachKindByItsReadingOfTheValue) {
    struct Case { const char* what; Value reply; std::string name; int pageCount; bool hd; double sizeMB; };
    // Text is read by its leading number ("12abc" gives 12, " -4" gives -4) and a real is cut
    // towards zero (3.9 gives 3). A list or dictionary given to a text or number field yields the
    // empty value. Keys missing from a row, such as name in the last one, leave the field at its
    // initial value, which is what the row expects.
    const Case cases[] = {
        {"numbers for text, text for numbers", {{"name", 12}, {"pageCount", "12abc"}, {"hd", "1"}, {"sizeMB", "2.5MB"}}, "12", 12, true, 2.5},
        {"booleans", {{"name", true}, {"pageCount", true}, {"hd", true}, {"sizeMB", false}}, "1", 1, true, 0},
        {"real for text and integer", {{"name", 1.5}, {"pageCount", 3.9}, {"hd", 0}, {"sizeMB", 4}}, "1.5", 3, false, 4},
        {"nulls", {{"name", nullptr}, {"pageCount", nullptr}, {"hd", nullptr}, {"sizeMB", nullptr}}, "", 0, false, 0},
        {"wrong kinds", {{"name", {1, 2}}, {"pageCount", {{"a", 1}}}, {"hd", "no"}, {"sizeMB", "abc"}}, "", 0, false, 0},
        {"texts of booleans", {{"hd", "YES"}, {"pageCount", " -4"}}, "", -4, true, 0},
    };
    for (const auto& c : cases) {
        auto chapter = Chapter::initWithJson(c.reply);
        EXPECT_EQ(chapter->name, c.name) << c.what;
        EXPECT_EQ(chapter->pageCount, c.pageCount) << c.what;
        EXPECT_EQ(chapter->hd, c.hd) << c.what;
        EXPECT_DOUBLE_EQ(chapter->sizeMB, c.sizeMB) << c.what;
    }
    // A 32-bit field reads a 64-bit number as a 32-bit reading does; a 64-bit one keeps it.
    auto wide = Chapter::initWithJson({{"pageCount", 4294967297LL}, {"bookId", 4294967297LL}});
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    EXPECT_EQ(wide->pageCount, 1);
    EXPECT_EQ(wide->bookId, 4294967297LL);
}

TEST(BaseObjectTest, NestedDictionariesBecomeRecordsAndUnknownKeysGoToTheHook) {
    Value reply = {{"title", "书架"},
                   {"latest", {{"id", 5}, {"name", "第5话"}}},
                   {"chapters", {{{"id", 1}, {"name", "第1话"}}, "not a chapter", {{"id", 2}}}},
                   {"unknown", 1}};
    auto shelf = Shelf::initWithJsonExcludeKeyWord(reply);
    ASSERT_TRUE(shelf->latest);
    EXPECT_EQ(shelf->latest->identifer, "5");
    EXPECT_EQ(shelf->latest->name, "第5话");
    // The reply lists three entries; the text between the two dictionaries is skipped without
    // leaving a null pointer, so index 1 is the chapter with id 2. Its "id" was mapped to
    // identifer too, which shows that the key word rule reaches nested records.
    ASSERT_EQ(shelf->chapters.size(), 2u);
    EXPECT_EQ(shelf->chapters[1]->identifer, "2");
    EXPECT_EQ(shelf->undefinedKeys, std::vector<std::string>{"unknown"});

    EXPECT_FALSE(Shelf::initWithJson({{"latest", "text"}})->latest);
    // Not a dictionary: nothing is set.
    EXPECT_EQ(Shelf::initWithJson(Value::array({1, 2}))->title, "");
    EXPECT_EQ(Shelf::initWithJson(Value())->title, "");
}

TEST(BaseObjectTest, EveryKindOfFieldSurvivesArchivingAndRestoring) {
    Chapter original;
    original.identifer = "900";
    original.name = "第一话 \"引号\"";
    original.pageCount = -3;
    original.bookId = 9007199254740993LL;
    original.sizeMB = 12.345678901;
    original.ratio = 0.75f;
    original.hd = true;
    original.shade = Shade::Dark;
    original.added = at(1773472166123456LL);
    // Zero bytes at the start and in the middle, and 0xff, which is not valid UTF-8: the bytes
    // must be kept by length and not handled as text.
    original.thumb = {0x00, 0xff, 0x10, 0x00, 0x7f};
    original.tags = {"热血", "", "冒险"};
    original.extra = {{"list", {1, "two", nullptr, 3.5}}, {"date", platform::makeDateValue(12.5)}, {"nested", {{"k", true}}}};
    original.anything = {{"kept", "nowhere"}};

    // Through CBOR, the form the object cache stores.
    Value archive = cborRoundTrip(original.encodeWithCoder());
    auto restored = Chapter::initWithCoder(archive);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->identifer, original.identifer);
    EXPECT_EQ(restored->name, original.name);
    EXPECT_EQ(restored->pageCount, original.pageCount);
    EXPECT_EQ(restored->bookId, original.bookId);
    EXPECT_DOUBLE_EQ(restored->sizeMB, original.sizeMB);
    EXPECT_FLOAT_EQ(restored->ratio, original.ratio);
    EXPECT_TRUE(restored->hd);
    EXPECT_EQ(restored->shade, Shade::Dark);
    ASSERT_TRUE(restored->added);
    EXPECT_EQ(*restored->added, *original.added);
    EXPECT_EQ(restored->thumb, original.thumb);
    EXPECT_EQ(restored->tags, original.tags);
    EXPECT_EQ(restored->extra, original.extra);
    // An untyped field is archived but never restored.
    EXPECT_TRUE(archive["$fields"].contains("anything"));
    EXPECT_TRUE(restored->anything.is_null());

    // An unset date stays unset.
    Chapter empty;
    EXPECT_FALSE(Chapter::initWithCoder(cborRoundTrip(empty.encodeWithCoder()))->added);
}

TEST(BaseObjectTest, NestedRecordsAndListsOfRecordsRoundTrip) {
    Shelf shelf;
    shelf.identifer = 42;
    shelf.title = "收藏";
    auto special = std::make_shared<SpecialChapter>();
    special->identifer = "7";
    special->badge = "独家";
    // Stored through a pointer to Chapter, so the archive has to take the class from the object
    // and not from the declared field type.
    shelf.latest = special;
    for (int i = 1; i <= 3; ++i) {
        auto c = std::make_shared<Chapter>();
        c->identifer = std::to_string(i);
        c->pageCount = i * 10;
        shelf.chapters.push_back(c);
    }

    auto restored = Shelf::initWithCoder(cborRoundTrip(shelf.encodeWithCoder()));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->identifer, 42);
    // A record of a derived class comes back as that class.
    auto latest = std::dynamic_pointer_cast<SpecialChapter>(restored->latest);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->badge, "独家");
    EXPECT_EQ(latest->identifer, "7");
    ASSERT_EQ(restored->chapters.size(), 3u);
    EXPECT_EQ(restored->chapters[2]->pageCount, 30);

    // Lists of records as the cache holds them, and records inside a plain dictionary value.
    Value cached = cborRoundTrip({{"items", archiveModels(shelf.chapters)}});
    auto chapters = unarchiveModels<Chapter>(cached["items"]);
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[0]->identifer, "1");
}

TEST(BaseObjectTest, AnArchiveRestoresOnlyIntoItsOwnClass) {
    Chapter chapter;
    chapter.name = "x";
    Value archive = chapter.encodeWithCoder();
    // Refused although both classes have a "name". The next line refuses a base-class archive for
    // a derived class as well.
    EXPECT_FALSE(Unrelated::initWithCoder(archive));
    EXPECT_FALSE(SpecialChapter::initWithCoder(archive));
    Unrelated other;
    other.name = "kept";
    // A refused restore returns false and leaves the object as it was, so the caller keeps its old
    // values.
    EXPECT_FALSE(other.restoreWithCoder(archive));
    EXPECT_EQ(other.name, "kept");
    EXPECT_FALSE(Chapter::initWithCoder(Value{{"name", "x"}}));  // not an archive

    // A nested field takes only its declared class or a class derived from it.
    Value shelfArchive = Shelf().encodeWithCoder();
    // The archive is edited by hand, since the typed pointers of Shelf could not hold an
    // Unrelated. A misfit in the single field leaves it null, and one in the list is dropped, so
    // one of the two chapters remains; the shelf itself still restores.
    shelfArchive["$fields"]["latest"] = Unrelated().encodeWithCoder();
    shelfArchive["$fields"]["chapters"] = Value::array({Unrelated().encodeWithCoder(), chapter.encodeWithCoder()});
    auto shelf = Shelf::initWithCoder(shelfArchive);
    ASSERT_TRUE(shelf);
    EXPECT_FALSE(shelf->latest);
    ASSERT_EQ(shelf->chapters.size(), 1u);
    EXPECT_EQ(shelf->chapters[0]->name, "x");

    // Any registered class restores through the base.
    auto any = BaseObject::unarchiveObject(archive);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->className(), "TestChapter");
}

TEST(BaseObjectTest, IgnoredKeysStayOutOfArchivesAndBaseFieldsAreWalked) {
    Secretive s;
    s.token = "secret";
    s.title = "t";
    Value archive = s.encodeWithCoder();
    EXPECT_FALSE(archive["$fields"].contains("token"));
    auto restored = Secretive::initWithCoder(archive);
    EXPECT_EQ(restored->token, "");
    EXPECT_EQ(restored->title, "t");

    auto special = SpecialChapter::initWithJsonExcludeKeyWord({{"id", 3}, {"badge", "新"}, {"pageCount", 8}});
    // identifer and pageCount belong to Chapter, so these values show that filling from JSON also
    // walks the base's fields.
    EXPECT_EQ(special->identifer, "3");
    EXPECT_EQ(special->pageCount, 8);
    Value json = special->toJson();
    EXPECT_EQ(json["badge"], "新");
    EXPECT_EQ(json["pageCount"], 8);
    EXPECT_EQ(SpecialChapter::initWithCoder(special->encodeWithCoder())->pageCount, 8);
}

TEST(BaseObjectTest, NetObjMakesAnEmptyRecordOfItsClass) {
    auto login = LoginRequest::netObj();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->netUid, "");
}

}  // namespace

namespace {

struct DateCase {
    Value value;
    std::optional<long long> micros;  // microseconds since 1970, or no date
};

}  // namespace

// A date field takes a number or a tagged date only within what a wall time holds (its nanoseconds
// end in 2262); a date beyond it, from a reply or an archive, is no date rather than a wrapped one.
TEST(BaseObjectTest, DatesBeyondTheWallTimeRangeAreNoDate) {
    // Signed 64-bit nanoseconds reach about 9.223e9 seconds either side of 1970, so 9.2e9 fits and
    // 9.3e9 does not. Numbers and tagged dates count in seconds: -1.25 becomes -1250000
    // microseconds. A number written as text is no date at all.
    const std::vector<DateCase> cases = {
        {1773472166.5, 1773472166500000},
        {platform::makeDateValue(-1.25), -1250000},
        {9.2e9, 9200000000000000},
        {-9.2e9, -9200000000000000},
        {9.3e9, std::nullopt},
        {platform::makeDateValue(-1e11), std::nullopt},
        {1e11, std::nullopt},
        {"1773472166", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const auto date = BaseObject::dateOfValue(c.value);
        ASSERT_EQ(date.has_value(), c.micros.has_value());
        if (date) {
            EXPECT_EQ(duration_cast<microseconds>(date->time_since_epoch()).count(), *c.micros);
        }
        // Built by hand because a Date field could not hold the values out of range that the
        // archive must carry.
        Value archive = {{"$class", "TestChapter"}, {"$fields", {{"added", c.value}}}};
        auto restored = Chapter::initWithCoder(archive);
        ASSERT_TRUE(restored);
        // The restored field is compared for tagged dates alone; for the other values the check is
        // that the record still restores.
        if (platform::isDateValue(c.value)) {
            EXPECT_EQ(restored->added.has_value(), c.micros.has_value());
        }
    }
}
