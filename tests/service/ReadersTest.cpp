// The XML readers on real bytes: record lists, single values, the key reader
// and the text conversions they share.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "data/service/CommentsXMLParser.h"
#include "data/service/MyXMLParser.h"
#include "data/service/PranksXMLParser.h"
#include "data/service/RecordLists.h"
#include "data/service/SingleValueReader.h"
#include "data/service/TextValues.h"
#include "platform/core/Log.h"

namespace jc {
namespace {

// Hands over the records whether or not the parse succeeded, so tests can look at what a broken
// document left behind. The outcome goes to ok when the caller passes one.
std::vector<std::shared_ptr<HistoryPrank>> readHistory(const std::string& xml, bool* ok = nullptr) {
    auto parser = XmlParser::initWithData(xml);
    RecordListReader<HistoryPrank> reader(lists::history());
    bool success = reader.parse(*parser);
    if (ok) *ok = success;
    return reader.takeRecords();
}

TEST(TextValues, IntegersAndFloatsAsEveryReaderTakesThem) {
    struct IntCase {
        const char* text;
        int32_t value;
    };
    // Leading white space and one sign are accepted, then digits up to the first other character;
    // no digit directly after the sign gives 0. Values out of range stop at the nearest limit, so
    // 2147483648 becomes 2147483647. The long run of zeros shows that size is judged by value and
    // not by the number of digits.
    const IntCase ints[] = {
        {"42", 42},
        {"  \n\t-17abc", -17},
        {"+8", 8},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"12.9", 12},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
        {"00000000000000000000000000042", 42},
    };
    for (const auto& c : ints) EXPECT_EQ(intValue(c.text), c.value) << '"' << c.text << '"';

    struct FloatCase {
        const char* text;
        float value;
    };
    // Text that strtof would accept as inf, nan or hexadecimal gives 0 here, so a record cannot
    // end up with a value that is not finite. An exponent without digits is ignored, making 1e
    // equal to 1, and 1e999 stops at FLT_MAX. The expected values are exact in binary, which is
    // why plain equality works.
    const FloatCase floats[] = {
        {"3.5", 3.5f},   {" -2.25xyz", -2.25f}, {"4", 4.0f},        {".5", 0.5f},         {"5.", 5.0f},
        {"1e2", 100.0f}, {"1e", 1.0f},          {"abc", 0.0f},      {"", 0.0f},           {"inf", 0.0f},
        {"nan", 0.0f},   {"0x10", 0.0f},        {"1e999", FLT_MAX}, {"-1e999", -FLT_MAX}, {"1e-999", 0.0f},
    };
    for (const auto& c : floats) EXPECT_EQ(floatValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(RecordListReader, ReadsRecordsInOrderAndLeavesMissingFieldsUnset) {
    bool ok = false;
    auto records = readHistory(R"(<?xml version="1.0"?>
<history>
  <entry><title>First</title><phone>5551234567</phone><timestamp>1300000000</timestamp>
         <mp3path>http://x/1.mp3</mp3path><shareurl>http://x/s/1</shareurl>
         <imagepath>/images/thumbs/a.gif</imagepath><phone2>(null)</phone2></entry>
  <entry><title>Second</title></entry>
</history>)",
                               &ok);
    EXPECT_TRUE(ok);
    // Asserted, because the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->title(), "First");
    EXPECT_EQ(records[0]->phone(), "5551234567");
    EXPECT_EQ(records[0]->timestamp(), 1300000000);
    EXPECT_EQ(records[0]->mp3path(), "http://x/1.mp3");
    EXPECT_EQ(records[0]->shareUrl(), "http://x/s/1");
    EXPECT_EQ(records[0]->imagePath(), "/images/thumbs/a.gif");
    // The text (null) is ordinary content to the reader: it arrives as a set value, and telling it
    // from a real number is left to whoever uses the record.
    EXPECT_EQ(records[0]->phone2(), "(null)");
    EXPECT_EQ(records[1]->title(), "Second");
    // A missing text field is unset, which can be told from an empty one; a missing number is
    // simply 0.
    EXPECT_FALSE(records[1]->phone());
    EXPECT_EQ(records[1]->timestamp(), 0);
    // No element supplies this view, so the record must come with one of its own.
    ASSERT_TRUE(records[1]->historyPrankView());
}

TEST(RecordListReader, JoinsPiecesFromEntitiesAndCdata) {
    auto records = readHistory(
        "<h><entry><title>Tom &amp; Jerry&#39;s <![CDATA[<Big> Call]]> &lt;end&gt;</title>"
        "<timestamp>12<![CDATA[34]]></timestamp></entry></h>");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->title(), "Tom & Jerry's <Big> Call <end>");
    // The number is converted from the joined text. Converting each piece by itself would give 12
    // or 34 instead of 1234.
    EXPECT_EQ(records[0]->timestamp(), 1234);
}

TEST(RecordListReader, DropsTextOutsideRecordsAndReplacesRepeatedFields) {
    auto records = readHistory(
        "<h><title>stray</title><entry><title>one</title><title>two</title><title></title>"
        "<phone>1<b>2</b>3</phone></entry><phone>outside</phone></h>");
    // The title and phone that lie outside the entry neither create a record nor reach the one
    // there is.
    ASSERT_EQ(records.size(), 1u);
    // An empty repeat does not clear the field; text after a nested element's end is dropped.
    EXPECT_EQ(records[0]->title(), "two");
    EXPECT_EQ(records[0]->phone(), "12");
}

TEST(RecordListReader, KeepsWhatWasReadBeforeAParseError) {
    bool ok = true;
    auto records = readHistory("<h><entry><title>kept</title></entry><entry><title>half", &ok);
    EXPECT_FALSE(ok);
    // The second entry was never closed, yet it counts: a record is in the list, with the text
    // read so far, before its end tag is seen.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->title(), "kept");
    EXPECT_EQ(records[1]->title(), "half");

    // Set back to true so that the false below has to come from the empty document.
    ok = true;
    EXPECT_TRUE(readHistory("", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(readHistory("not xml at all", &ok).empty());
    EXPECT_FALSE(ok);
}

TEST(RecordListReader, ServesEveryListWithItsOwnTable) {
    auto parser = XmlParser::initWithData(
        "<list><prankoption><imagepath>/i/a.gif</imagepath><link>l</link><title>T</title>"
        "<shortname>s1</shortname><catname>Annoying/Funny</catname><timestamp>5</timestamp>"
        "<count>9</count><rating>4.5</rating></prankoption>"
        "<prankoption><title>U</title><shortname>s2</shortname></prankoption></list>");
    // The table handed in decides which element opens a record and which child fills which field;
    // the reading itself is shared by all the lists below.
    RecordListReader<PrankOption> options(lists::prankOptions());
    EXPECT_TRUE(options.parse(*parser));
    ASSERT_EQ(options.records().size(), 2u);
    // Refers into the reader's own list, so the reader has to stay alive and keep its records
    // while this is used.
    const auto& o = *options.records()[0];
    EXPECT_EQ(o.imagePath(), "/i/a.gif");
    EXPECT_EQ(o.link(), "l");
    EXPECT_EQ(o.title(), "T");
    EXPECT_EQ(o.shortname(), "s1");
    EXPECT_EQ(o.catname(), "Annoying/Funny");
    EXPECT_EQ(o.timestamp(), 5);
    EXPECT_EQ(o.count(), 9);
    EXPECT_FLOAT_EQ(o.rating(), 4.5f);
    EXPECT_FLOAT_EQ(options.records()[1]->rating(), 0.0f);
    // Matches the eight fields of the first option; the document holds ten field elements in all.
    EXPECT_EQ(options.elementsCount(), 8);
    EXPECT_EQ(options.xmlIndex(), -1);

    // This wrapper parses while it is being created, so success and the records can be read at
    // once.
    auto pranks = PranksXMLParser::initWithData(
        "<r><entry><title>A</title><shortname>sn</shortname><hits>12</hits><rating>3.5</rating>"
        "<contentid>77</contentid><user>bob</user><phone2>p2</phone2></entry>"
        "<entry><title>B</title></entry></r>");
    EXPECT_TRUE(pranks->success());
    ASSERT_EQ(pranks->singlePranksArray().size(), 2u);
    const auto& p = *pranks->singlePranksArray()[0];
    EXPECT_EQ(p.shortname(), "sn");
    EXPECT_EQ(p.hits(), 12);
    EXPECT_FLOAT_EQ(p.rating(), 3.5f);
    // Element and field names differ here: contentid fills prankid, just as name fills user in the
    // comments below.
    EXPECT_EQ(p.prankid(), 77);
    EXPECT_EQ(p.user(), "bob");
    EXPECT_EQ(p.phone2(), "p2");
    EXPECT_FLOAT_EQ(pranks->singlePranksArray()[1]->rating(), 0.0f);

    auto comments = CommentsXMLParser::initWithData(
        "<r><entry><comment>so "
        "&quot;funny&quot;</comment><timestamp>99</timestamp><name>ann</name></entry></r>");
    ASSERT_EQ(comments->commentsArray().size(), 1u);
    EXPECT_EQ(comments->commentsArray()[0]->comment(), "so \"funny\"");
    EXPECT_EQ(comments->commentsArray()[0]->timestamp(), 99);
    EXPECT_EQ(comments->commentsArray()[0]->user(), "ann");

    auto cats = XmlParser::initWithData("<c><cat><title>TV/Movies</title><dbname>tv</dbname></cat></c>");
    RecordListReader<PrankCategory> categories(lists::prankCategories());
    categories.parse(*cats);
    ASSERT_EQ(categories.records().size(), 1u);
    EXPECT_EQ(categories.records()[0]->title(), "TV/Movies");
    EXPECT_EQ(categories.records()[0]->dbname(), "tv");

    auto status = XmlParser::initWithData("<s><historyprank><status>tcaller</status></historyprank></s>");
    // The same record class as the history list, read with another table: here a record opens at
    // historyprank instead of entry.
    RecordListReader<HistoryPrank> statuses(lists::prankStatus());
    statuses.parse(*status);
    ASSERT_EQ(statuses.records().size(), 1u);
    EXPECT_EQ(statuses.records()[0]->status(), "tcaller");
}

TEST(SingleValueReader, OneResultPerWatchLaterTextReplaces) {
    struct Case {
        const char* xml;
        std::optional<std::string> status;
    };
    // Both names feed one result, and the later text wins whichever element it comes from: 1234
    // followed by error 20 gives 20. An empty element does not replace anything. Pieces within one
    // element are joined, so 12, 34 and the character reference for 5 make 12345. With no match
    // the result is unset, and a value read before a parse error is kept.
    const Case cases[] = {
        {"<r><status>1234</status></r>", "1234"},
        {"<r><error>10</error></r>", "10"},
        {"<r><status>1234</status><error>20</error></r>", "20"},
        {"<r><error>20</error><status></status></r>", "20"},
        {"<r><status>12<![CDATA[34]]>&#53;</status></r>", "12345"},
        {"<r><other>1</other></r>", std::nullopt},
        {"", std::nullopt},
        {"<r><status>77</status><broken", "77"},
    };
    for (const auto& c : cases) {
        auto parser = XmlParser::initWithData(c.xml);
        SingleValueReader reader;
        // Watches are set up before parsing; the number returned is the handle for asking for the
        // value afterwards.
        int w = reader.watch({"status", "error"});
        // The outcome is not checked, since some of these documents are broken on purpose and only
        // the value matters.
        reader.parse(*parser);
        EXPECT_EQ(reader.value(w), c.status) << c.xml;
    }

    auto parser = XmlParser::initWithData("<r><cid>abc123</cid><number>7</number></r>");
    SingleValueReader reader;
    // Separate watches have separate results, so cid and number do not replace each other as
    // status and error do above.
    int cid = reader.watch({"cid"});
    int number = reader.watch({"number"});
    EXPECT_TRUE(reader.parse(*parser));
    EXPECT_EQ(reader.value(cid), "abc123");
    EXPECT_EQ(reader.value(number), "7");
}

TEST(MyXMLParser, EachLookupStandsAlone) {
    auto reader = MyXMLParser::initWithData(
        "<auth><result>1</result><item><tokens>5</tokens></item><tokens>8</tokens>"
        "<login>Hi <b>there</b> &amp; you</login></auth>");
    EXPECT_EQ(reader->getValueForKey("result"), "1");
    // A missing key gives an empty string, so callers cannot tell it from an empty element.
    EXPECT_EQ(reader->getValueForKey("missing"), "");
    EXPECT_EQ(reader->getValueForKey("tokens"), "8");  // the last one of that name
    EXPECT_EQ(reader->getValueForKey("Result"), "");   // names compare with their case
    // Text after the nested element is kept here, unlike in the record lists, where it is dropped
    // once the inner element ends.
    EXPECT_EQ(reader->getValueForKey("login"), "Hi there & you");

    auto onlyResult = MyXMLParser::initWithData("<a><result>3</result></a>");
    EXPECT_EQ(onlyResult->getValueForKey("result"), "3");
    // The 3 found by the lookup before must not show up as the answer to this one.
    EXPECT_EQ(onlyResult->getValueForKey("tokens"), "");

    auto empty = MyXMLParser::initWithData("");
    EXPECT_EQ(empty->getValueForKey("result"), "");
}

TEST(MyXMLParser, LogsItsLookups) {
    log::Capture capture;
    auto reader = MyXMLParser::initWithData("<a><success>1</success></a>");
    reader->getValueForKey("success");
    // These messages are matched letter for letter, so rewording one in the reader means changing
    // it here as well.
    EXPECT_TRUE(capture.contains("finding value for key = success"));
    EXPECT_TRUE(capture.contains("Parsing = found elemnt : a"));
    EXPECT_TRUE(capture.contains("looking for - success"));
    EXPECT_TRUE(capture.contains("FOUND - success"));
    EXPECT_TRUE(capture.contains("SETTING VALUE - 1"));
}

}  // namespace
}  // namespace jc
