// The shared-prank library: its five lists, ratings and comments.
#include "SimulatorFixture.h"

namespace jc::sim::testing {
namespace {

using Library = SimulatorTest;

// The tests pick lists by index: 0 holds today's hits, 2 the hits of all time and 4 the newest
// entries. Reordering the array would change what they check.
const char* const kLists[] = {
    "/listen.php?section=listen&type=pop&poptype=hits&time=today",
    "/listen.php?section=listen&type=pop&poptype=overall&time=today",
    "/listen.php?section=listen&type=pop&poptype=hits&time=all",
    "/listen.php?section=listen&type=pop&poptype=overall&time=all",
    "/listen.php?section=listen&type=new",
};

TEST_F(Library, FiveListsWithEveryElementOfAnEntry) {
    size_t today = tags(get(kLists[0]).body, "entry").size();
    size_t all = tags(get(kLists[2]).body, "entry").size();
    EXPECT_GT(today, 0u);
    // Strictly more entries for all time than for today shows that the time parameter filters; it
    // needs at least one entry from before today.
    EXPECT_GT(all, today);
    for (const char* list : kLists) {
        std::string body = get(list).body;
        ASSERT_TRUE(wellFormed(body)) << list;
        size_t n = tags(body, "entry").size();
        for (const char* element : {"title", "phone", "timestamp", "mp3path", "shareurl", "imagepath", "phone2",
                                    "shortname", "hits", "rating", "contentid", "user"})
            EXPECT_EQ(tags(body, element).size(), n) << list << " " << element;
    }
    auto hits = tags(get(kLists[2]).body, "hits");
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_GE(std::stoi(hits[i - 1]), std::stoi(hits[i]));
    auto stamps = tags(get(kLists[4]).body, "timestamp");
    for (size_t i = 1; i < stamps.size(); ++i)
        EXPECT_GE(std::stoll(stamps[i - 1]), std::stoll(stamps[i]));
    // An unknown type gives a list without entries.
    EXPECT_TRUE(tags(get("/listen.php?section=listen&type=other").body, "entry").empty());
}

TEST_F(Library, ListeningCountsAHit) {
    // The identifier, the hit count and the recording address are all read from one answer, so
    // they describe the same first entry.
    std::string body = get(kLists[4]).body;
    std::string id = tag(body, "contentid");
    int hits = std::stoi(tag(body, "hits"));
    std::string mp3 = tag(body, "mp3path");
    // This request is the listening that gets counted, so the check below depends on it. Fetching
    // the list must not add a hit.
    EXPECT_EQ(get(mp3.substr(sim->baseUrl().size())).contentType, "audio/mpeg");
    EXPECT_EQ(sim->state().shared(std::stoi(id))->hits, hits + 1);
}

TEST_F(Library, RatingHashesThePrankIdBeforeTheRating) {
    auto rate = [&](int rating, int id, const std::string& ip, bool swapped = false) {
        // The two numbers are joined without a separator: prank 103 rated 40 gives "10340", or
        // "40103" when swapped. The key is appended before hashing.
        std::string text = swapped ? std::to_string(rating) + std::to_string(id) : std::to_string(id) + std::to_string(rating);
        std::string v = md5Lower(text + config().skey);
        return get("/listen.php?section=rate&verifier=" + v + "&rating=" + std::to_string(rating) +
                   "&contentid=" + std::to_string(id) + "&ip=" + ip)
            .body;
    };
    // Prank 103 starts unrated.
    EXPECT_EQ(sim->state().shared(103)->rating, 0);
    EXPECT_EQ(tag(rate(40, 103, "dev1"), "success"), "1");
    EXPECT_EQ(tag(rate(100, 103, "dev2"), "success"), "1");
    // The rating is the mean over raters: (40 + 100) / 2 = 70.
    EXPECT_DOUBLE_EQ(sim->state().shared(103)->rating, 70);
    // Rating again replaces the rater's earlier rating.
    EXPECT_EQ(tag(rate(80, 103, "dev1"), "success"), "1");
    // With dev1's 40 replaced by 80 the mean is (80 + 100) / 2 = 90. Counting it as a third rating
    // would give about 73.3.
    EXPECT_DOUBLE_EQ(sim->state().shared(103)->rating, 90);

    // Each of these fails for one reason: swapped hash order, an unknown prank, a rating of 0
    // under a correct hash, and no verifier at all.
    EXPECT_EQ(tag(rate(40, 103, "dev3", true), "success"), "0");
    EXPECT_EQ(tag(rate(40, 99999, "dev3"), "success"), "0");
    EXPECT_EQ(tag(rate(0, 103, "dev3"), "success"), "0");
    EXPECT_EQ(tag(get("/listen.php?section=rate&rating=40&contentid=103").body, "success"), "0");
}

TEST_F(Library, CommentsNewestFirstAndNewOnesAppear) {
    std::string before = get("/listen.php?section=getcomment&contentid=105").body;
    ASSERT_TRUE(wellFormed(before));
    auto names = tags(before, "name");
    // Asserted because the timestamps are indexed below.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(tags(before, "comment").size(), 3u);
    auto stamps = tags(before, "timestamp");
    EXPECT_GE(std::stoll(stamps[0]), std::stoll(stamps[1]));

    Answer added = get("/listen.php?section=addcomment&contentid=105&name=zed&comment=Nice%20one%20%3C3");
    EXPECT_EQ(tag(added.body, "success"), "1");
    std::string after = get("/listen.php?section=getcomment&contentid=105").body;
    // The new comment comes first and its '<' reads back as typed, while the answer as a whole
    // must stay well-formed XML.
    EXPECT_EQ(tag(after, "comment"), "Nice one <3");
    EXPECT_EQ(tag(after, "name"), "zed");
    EXPECT_TRUE(wellFormed(after));

    // An empty comment is refused. A prank without comments and a request without a prank id both
    // give an empty list.
    EXPECT_EQ(tag(get("/listen.php?section=addcomment&contentid=105&name=zed&comment=").body, "success"), "0");
    EXPECT_TRUE(tags(get("/listen.php?section=getcomment&contentid=1").body, "entry").empty());
    EXPECT_TRUE(tags(get("/listen.php?section=getcomment").body, "entry").empty());
}

}  // namespace
}  // namespace jc::sim::testing
