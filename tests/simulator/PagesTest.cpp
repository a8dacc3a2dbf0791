// Pages, images and the stand-in client endpoints (banner ads, offer wall).
#include "SimulatorFixture.h"

#include "Images.h"

namespace jc::sim::testing {
namespace {

using Pages = SimulatorTest;

// GIF stores its sizes low byte first: 300 is the bytes 44 and 1, read as 44 + 256. The casts keep
// bytes above 127 from turning negative. The caller must make sure that at + 1 lies inside the
// string.
int le16(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// PNG stores its sizes high byte first: 320 is the bytes 0, 0, 1, 64, read as 256 + 64. Width sits
// at offset 16 and height at 20.
int be32(const std::string& s, size_t at) {
    int v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Decodes the LZW data of a GIF's first image into palette indexes, the way
// a viewer does, so a code-width mistake of the encoder shows.
std::vector<int> gifPixels(const std::string& gif) {
    // The signature and screen descriptor take 13 bytes, followed by a global palette of three
    // bytes per colour. Its size comes from the low three bits of byte 10: a value of 2 means 8
    // colours, so the image starts at 13 + 24 = 37.
    size_t pos = 13 + 3 * (2 << (static_cast<unsigned char>(gif[10]) & 7));
    // The image must follow the palette directly. An extension block in between gives an empty
    // result, which the pixel count check then reports.
    if (gif[pos] != ',')
        return {};
    // Skips the image descriptor, ten bytes with its leading comma, to reach the minimum code
    // size.
    pos += 10;
    int minCode = gif[pos++];
    std::string data;
    // The data comes in blocks, each led by its length, and a length of zero ends them. They are
    // joined first because a code may cross from one block into the next.
    while (unsigned char n = static_cast<unsigned char>(gif[pos++])) {
        data.append(gif, pos, n);
        pos += n;
    }
    // With a minimum code size of 3, codes 0 to 7 are colours, 8 clears the table, 9 ends the data
    // and 10 is the first free code.
    const int clear = 1 << minCode, eoi = clear + 1;
    std::vector<std::vector<int>> table;
    auto resetTable = [&] {
        // The clear and end codes hold empty slots, so the table's size is always the next free
        // code.
        table.assign(static_cast<size_t>(clear + 2), {});
        for (int i = 0; i < clear; ++i)
            table[static_cast<size_t>(i)] = {i};
    };
    resetTable();
    // A prev of -1 means that no code has come since the last clear, so there is nothing yet to
    // extend into a new entry.
    int width = minCode + 1, prev = -1;
    size_t bit = 0;
    std::vector<int> out;
    while (bit + static_cast<size_t>(width) <= data.size() * 8) {
        int code = 0;
        // Bits are taken lowest first, and a code may span several bytes.
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((static_cast<unsigned char>(data[bit / 8]) >> (bit % 8)) & 1) << i;
        if (code == clear) {
            resetTable();
            width = minCode + 1;
            prev = -1;
            continue;
        }
        if (code == eoi)
            break;
        std::vector<int> entry;
        if (code < static_cast<int>(table.size()))
            entry = table[static_cast<size_t>(code)];
        else if (prev >= 0) {
            // The encoder may use a code in the same step that defines it. The string is then the
            // previous one plus its own first pixel: three pixels of colour 5 arrive as codes 5
            // and 10, and 10 stands for 5, 5.
            entry = table[static_cast<size_t>(prev)];
            entry.push_back(entry[0]);
        } else
            return {};
        if (prev >= 0) {
            auto added = table[static_cast<size_t>(prev)];
            // Each code after the first adds the previous string extended by the first pixel of
            // the current one.
            added.push_back(entry[0]);
            table.push_back(added);
            // Codes widen as soon as the table fills the current width: at 4 bits, the entry that
            // brings the size to 16 makes the next code 5 bits long. GIF allows at most 12.
            if (static_cast<int>(table.size()) == (1 << width) && width < 12)
                ++width;
        }
        out.insert(out.end(), entry.begin(), entry.end());
        prev = code;
    }
    return out;
}

TEST_F(Pages, ThumbnailsForEachFormOfImageAddress) {
    const std::string base = sim->baseUrl();
    struct Case {
        std::string target;
        int width, height;
    } cases[] = {
        {"/image.php?image=thumbs/karaoke.gif&width=51&height=36", 51, 36},
        {"/image.php?width=51&height=36&image=thumbs/karaoke.gif", 51, 36},
        {"/image.php?width=51&height=36&image=" + base + "/images/thumbs/karaoke.gif", 51, 36},
        {"/image.php?width=300&height=200&image=thumbs/zombiealert.gif", 300, 200},
        {"/images/thumbs/karaoke.gif", 102, 72},
    };
    // The rows cover both parameter orders, a relative and a full image address, and the direct
    // path, which gives 102 by 72 when no size is asked for.
    for (const auto& c : cases) {
        Answer a = get(c.target);
        ASSERT_EQ(a.status, 200) << c.target;
        EXPECT_EQ(a.contentType, "image/gif");
        ASSERT_EQ(a.body.substr(0, 6), "GIF89a");
        EXPECT_EQ(le16(a.body, 6), c.width);
        EXPECT_EQ(le16(a.body, 8), c.height);
        // The decoder has to give one index for each pixel, 51 * 36 = 1836 for the small
        // thumbnail, so a stream that breaks off early fails.
        EXPECT_EQ(gifPixels(a.body).size(), static_cast<size_t>(c.width * c.height)) << c.target;
    }
    // History entries go whole into the image address of the history screen.
    std::string v = md5Lower("DEMO123456:" + config().historySalt + ":" + config().skey);
    std::string history = get("/get-prank-history-iphone.php?tokennum=DEMO123456&verifier=" + v).body;
    for (const auto& path : tags(history, "imagepath"))
        EXPECT_EQ(get("/image.php?width=51&height=36&image=" + path).contentType, "image/gif") << path;
    EXPECT_EQ(get("/image.php?image=thumbs/nosuch.gif&width=51&height=36").status, 404);
    EXPECT_EQ(get("/image.php?image=../../etc/passwd").status, 404);
    EXPECT_EQ(get("/image.php").status, 404);
}

TEST_F(Pages, PngEncoderWritesTheCanvasSize) {
    std::string png = encodePng(drawCaptcha("12345"));
    // The name starts at offset 1, after PNG's leading non-text byte.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The canvas is drawn a second time for comparison, so its width must be the same each time
    // the same text is drawn.
    EXPECT_EQ(be32(png, 16), drawCaptcha("12345").width());
    EXPECT_EQ(be32(png, 20), 60);
}

TEST_F(Pages, SharePageKeepsTheAddressWholeAndEscapesTheTitle) {
    // The address has an unencoded &k=2 of its own. Splitting the query at each ampersand would
    // cut it short, so it has to run on up to the title.
    Answer a = get("/share-page.php?url=http://x.example/p/7&k=2&title=Bob%20%3Cb%3E%20%26%20Co");
    EXPECT_EQ(a.status, 200);
    EXPECT_NE(a.body.find("<title>Share Prank</title>"), std::string::npos);
    EXPECT_NE(a.body.find("id=\"A\" class=\"button\" href=\"http://x.example/p/7&amp;k=2\""), std::string::npos)
        << a.body;
    EXPECT_NE(a.body.find("Bob &lt;b&gt; &amp; Co"), std::string::npos);
    // The title's tag must not appear unescaped anywhere on the page.
    EXPECT_EQ(a.body.find("<b>"), std::string::npos);

    Answer script = get("/share-page.php?url=javascript:alert(1)&title=x");
    // A script address still gets a page, but its button leads to "#". An empty address gives 404.
    EXPECT_NE(script.body.find("id=\"A\" class=\"button\" href=\"#\""), std::string::npos);
    EXPECT_EQ(get("/share-page.php?url=&title=x").status, 404);
}

TEST_F(Pages, TwitterPageAndTheDevelopmentHostShareRequest) {
    Answer t = get("/twitter-share.php?link=1");
    EXPECT_NE(t.body.find("<title>Post On Twitter</title>"), std::string::npos);
    std::string lib = get("/listen.php?section=listen&type=new").body;
    // The share address of a library entry is known to the service and succeeds; an unknown or
    // empty one gives an error text.
    EXPECT_TRUE(get("/API/iPhone/?shareurl=" + tag(lib, "shareurl")).body.starts_with("Success:"));
    EXPECT_TRUE(get("/API/iPhone/?shareurl=http://nowhere/p/zzz").body.starts_with("Error:"));
    EXPECT_TRUE(get("/API/iPhone/?shareurl=").body.starts_with("Error:"));
    EXPECT_TRUE(get("/iPhone/login.php?tokenid=DEMO123456").body.starts_with("Success:"));
    EXPECT_TRUE(get("/iPhone/login.php?tokenid=NOSUCH").body.starts_with("Error:"));
}

TEST_F(Pages, BannerAdsRotateAndCarryImageAndClickAddresses) {
    const std::string pub = config().bannerPublisherId;
    Answer first = get("/ads/banner?pub=" + pub + "&w=320&h=48");
    ASSERT_EQ(first.status, 200);
    ASSERT_TRUE(wellFormed(first.body));
    Answer second = get("/ads/banner?pub=" + pub);
    // Two requests in a row must bring different ads. The second one leaves out the size and gets
    // 320 by 48.
    EXPECT_NE(tag(first.body, "id"), tag(second.body, "id"));
    EXPECT_EQ(tag(second.body, "width"), "320");
    EXPECT_EQ(tag(second.body, "height"), "48");
    EXPECT_FALSE(tag(first.body, "text").empty());

    std::string image = tag(first.body, "image");
    ASSERT_TRUE(image.starts_with(sim->baseUrl()));
    Answer png = get(image.substr(sim->baseUrl().size()));
    EXPECT_EQ(png.contentType, "image/png");
    EXPECT_EQ(be32(png.body, 16), 320);
    EXPECT_EQ(be32(png.body, 20), 48);
    Answer click = get(tag(first.body, "click").substr(sim->baseUrl().size()));
    EXPECT_NE(click.body.find("<title>Advertisement</title>"), std::string::npos);

    // An unknown or absent publisher gives 403, while a known one asking for a width of zero gives
    // 400.
    EXPECT_EQ(get("/ads/banner?pub=000000000000000").status, 403);
    EXPECT_EQ(get("/ads/banner").status, 403);
    EXPECT_EQ(get("/ads/banner?pub=" + pub + "&w=0&h=48").status, 400);
}

TEST_F(Pages, OfferWallCreditsAnOfferOnceAndSellsGoods) {
    const Config& c = config();
    // The e-mail user is registered with the demo account, which gets the points as tokens.
    std::string v = md5Lower("DEMO123456:dev1:" + c.skey);
    get("/free-tokens-iphone.php?verifier=" + v + "&tokenid=DEMO123456&email=ann@example.com&deviceid=dev1");
    std::string user = "ann@example.com";
    // The signature covers the application id, the user and the password, joined by colons; the
    // password itself is not sent.
    std::string q = "appid=" + c.offerWallAppId + "&user=" + user +
                    "&sig=" + md5Lower(c.offerWallAppId + ":" + user + ":" + c.offerWallPassword);

    EXPECT_EQ(tag(get("/offerwall/points?" + q).body, "balance"), "0");
    Answer wall = get("/offerwall/wall?" + q);
    EXPECT_NE(wall.body.find("<title>Offer Wall</title>"), std::string::npos);
    EXPECT_NE(wall.body.find("id=\"offer-4\""), std::string::npos);
    EXPECT_NE(wall.body.find("id=\"close\""), std::string::npos);

    Answer done = get("/offerwall/complete?" + q + "&offer=4");
    EXPECT_EQ(done.status, 303);
    EXPECT_TRUE(done.location.starts_with("/offerwall/wall?"));
    get("/offerwall/complete?" + q + "&offer=4");
    // The offer was completed twice, yet the balance is 10 and not 20. The account's tokens went
    // from 25 to 35, so they too were credited once.
    EXPECT_EQ(tag(get("/offerwall/points?" + q).body, "balance"), "10");
    EXPECT_EQ(sim->state().tokens("DEMO123456"), 35);

    EXPECT_NE(get("/offerwall/store?" + q).body.find("<title>Goods Store</title>"), std::string::npos);
    EXPECT_TRUE(get("/offerwall/buy?" + q + "&item=1").location.ends_with("result=bought"));
    // The first purchase used up all 10 points, so the second falls short and the goods list below
    // holds a single item.
    EXPECT_TRUE(get("/offerwall/buy?" + q + "&item=1").location.ends_with("result=short"));
    Answer goods = get("/offerwall/goods?" + q);
    EXPECT_EQ(tags(goods.body, "name"), std::vector<std::string>{"Golden Phone"});
    EXPECT_EQ(tag(get("/offerwall/points?" + q).body, "balance"), "0");

    EXPECT_EQ(get("/offerwall/points?appid=" + c.offerWallAppId + "&user=" + user + "&sig=00").status, 403);
    EXPECT_EQ(get("/offerwall/points?appid=nope&user=&sig=00").status, 403);
    // An empty user with a correct signature is accepted and has a balance of 0; the two colons in
    // the signed text enclose the empty name.
    std::string anonymous = "appid=" + c.offerWallAppId + "&user=&sig=" +
                            md5Lower(c.offerWallAppId + "::" + c.offerWallPassword);
    EXPECT_EQ(tag(get("/offerwall/points?" + anonymous).body, "balance"), "0");
}

}  // namespace
}  // namespace jc::sim::testing
