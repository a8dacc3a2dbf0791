/*
 * Checks the free-standing helpers: wording of ages, phone numbers, URL encoding, e-mail checks,
 * text searches, files in the documents folder, MD5 and the request verifier, and image scaling.
 * Most tests are tables of input and expected output in which the boundary values carry the rules.
 * Text positions and lengths are counted in characters rather than bytes, and absent input is kept
 * apart from empty input. The file tests share a fixture that redirects the documents folder to a
 * temporary one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "data/Constants.h"
#include "data/Functions.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace jc {
namespace {

// Ages are in seconds, and a negative age counts as recent. The unit and its singular or plural
// come from the unrounded age, the number from rounding: 7199 is below two hours, so it takes
// "hour", yet 7199 / 3600 rounds to 2 and gives "2 hour ago ". A month is 28 days and a year is
// twelve of those, 29030400 seconds. The trailing space belongs to the result.
TEST(Functions, TimeAgo) {
    const std::pair<int64_t, const char*> table[] = {
        {-500, "in the last 5 minutes "},
        {0, "in the last 5 minutes "},
        {299, "in the last 5 minutes "},
        {300, "5 minutes ago "},
        {330, "5 minutes ago "},  // 5.5 rounds down
        {331, "6 minutes ago "},
        {3599, "60 minutes ago "},
        {3600, "1 hour ago "},
        {7199, "2 hour ago "},
        {7200, "2 hours ago "},
        {86399, "24 hours ago "},
        {86400, "1 day ago "},
        {129601, "2 day ago "},
        {172800, "2 days ago "},
        {604800, "1 week ago "},
        {1209600, "2 weeks ago "},
        {2419200, "1 month ago "},
        {4838400, "2 months ago "},
        {29030399, "12 months ago "},
        {29030400, "1 year ago "},
        {58060800, "2 years ago "},
        {290304000, "10 years ago "},
    };
    for (const auto& [age, text] : table)
        EXPECT_EQ(Functions::timeAgo(age), text) << age;
}

// An exact half goes down, unlike std::round, which would turn 5.5 into 6. The age texts depend on
// this at 330 seconds.
TEST(Functions, RoundDoubleGoesDownOnTheHalf) {
    EXPECT_EQ(Functions::roundDouble(5.5), 5);
    EXPECT_EQ(Functions::roundDouble(5.51), 6);
    EXPECT_EQ(Functions::roundDouble(5.0), 5);
    EXPECT_EQ(Functions::roundDouble(0.2), 0);
}

// Punctuation is dropped first, so formatting an already formatted number changes nothing. A
// leading 1 or +1 is set apart and the rest is grouped by its length: seven digits as 555-1234,
// eight to ten with the area code in brackets, more than ten left ungrouped. Any other plus sign
// counts as an ordinary character, so "+2555" splits after "+25".
TEST(Functions, FormatAsUSPhoneNumber) {
    const std::pair<const char*, const char*> table[] = {
        {"5551234567", "(555) 123-4567"},
        {"(555) 123-4567", "(555) 123-4567"},
        {"555-123-4567", "(555) 123-4567"},
        {"15551234567", "1 (555) 123-4567"},
        {"+15551234567", "+1 (555) 123-4567"},
        {"+1 (555) 123-4567", "+1 (555) 123-4567"},
        {"5551234", "555-1234"},
        {"1555123", "1 (555) 123"},
        {"15551234", "1 (555) 123-4"},
        {"1555", "1 555"},
        {"+1", "+1"},
        {"1", "1"},
        {"55512345", "(555) 123-45"},
        {"555", "555"},
        {"555123456789", "555123456789"},
        {"1555123456789", "1 555123456789"},
        {"() - ", ""},
        {"+2555", "+25-55"},
    };
    for (const auto& [in, out] : table)
        EXPECT_EQ(Functions::formatAsUSPhoneNumber(std::string(in)), std::optional<std::string>(out)) << in;
    // Absent stays absent and empty stays empty; callers can tell the two apart.
    EXPECT_EQ(Functions::formatAsUSPhoneNumber(std::nullopt), std::nullopt);
    EXPECT_EQ(Functions::formatAsUSPhoneNumber(std::string()), std::optional<std::string>(""));
}

// Cutting by bytes would break the text here: each é takes two bytes in UTF-8, so a cut after
// three bytes would fall inside the second one.
TEST(Functions, FormatNeverSplitsACharacter) {
    // Four characters, eight bytes: the local form cuts after the third character.
    EXPECT_EQ(Functions::formatAsUSPhoneNumber(std::string("ééé5")), std::optional<std::string>("ééé-5"));
}

// Characters that give a URL its structure pass unchanged, so a whole address can be encoded in
// one go; "#" is the exception and becomes %23.
TEST(Functions, UrlEncodeValue) {
    EXPECT_EQ(Functions::urlEncodeValue(std::string("http://h/p.php?a=1 2&b=#x:y")),
              std::optional<std::string>("http://h/p.php?a=1%202&b=%23x:y"));
    EXPECT_EQ(Functions::urlEncodeValue(std::string("!$&'()*+,-./:;=?@_~azAZ09")),
              std::optional<std::string>("!$&'()*+,-./:;=?@_~azAZ09"));
    EXPECT_EQ(Functions::urlEncodeValue(std::string("\"%<>[]\\^`{|}")),
              std::optional<std::string>("%22%25%3C%3E%5B%5D%5C%5E%60%7B%7C%7D"));
    // The length is given explicitly here and on the next line; for "a\0b" it is needed, because
    // the zero byte would otherwise end the text after "a".
    EXPECT_EQ(Functions::urlEncodeValue(std::string("\x01\x1f\x7f", 3)), std::optional<std::string>("%01%1F%7F"));
    EXPECT_EQ(Functions::urlEncodeValue(std::string("a\0b", 3)), std::optional<std::string>("a%00b"));
    // Bytes outside ASCII make the whole result absent; they are not percent-encoded.
    EXPECT_EQ(Functions::urlEncodeValue(std::string("caf\xc3\xa9")), std::nullopt);
    EXPECT_EQ(Functions::urlEncodeValue(std::nullopt), std::nullopt);
    EXPECT_EQ(Functions::urlEncodeValue(std::string()), std::optional<std::string>(""));
}

// The address must match from start to end, in lower case, with a dotted domain or a bracketed
// numeric address. Quotes around the local part permit the double dot.
TEST(Functions, ValidateEmailAddress) {
    EXPECT_TRUE(Functions::validateEmailAddress("john.doe@mail.example.com"));
    EXPECT_TRUE(Functions::validateEmailAddress("o'neil+tag@example.org"));
    EXPECT_TRUE(Functions::validateEmailAddress("\"john..doe\"@example.com"));
    EXPECT_TRUE(Functions::validateEmailAddress("x@[10.0.0.1]"));
    EXPECT_FALSE(Functions::validateEmailAddress("John.doe@mail.example.com"));
    EXPECT_FALSE(Functions::validateEmailAddress("john.doe.example.com"));
    EXPECT_FALSE(Functions::validateEmailAddress("john@localhost"));
    EXPECT_FALSE(Functions::validateEmailAddress("john@example.com trailing"));
    EXPECT_FALSE(Functions::validateEmailAddress(""));
    // A long input must neither blow the stack nor match.
    EXPECT_FALSE(Functions::validateEmailAddress(std::string(200000, 'a') + "@"));
    EXPECT_TRUE(Functions::validateEmailAddress(std::string(100000, 'a') + "@example.com"));
}

TEST(Functions, SubstringSearches) {
    // The two searches take their arguments in opposite order: indexOfString has the sought text
    // first, strpos has it second. Both count from zero and give -1 when nothing is found.
    EXPECT_EQ(Functions::indexOfString("tokenid=", "a?x=1&tokenid=abc"), 6);
    EXPECT_EQ(Functions::strpos("a?x=1&tokenid=abc", "tokenid="), 6);
    EXPECT_EQ(Functions::indexOfString("zz", "abc"), -1);
    // An empty search text counts as not found, unlike std::string::find, which would give 0.
    EXPECT_EQ(Functions::indexOfString("", "abc"), -1);
    EXPECT_EQ(Functions::strpos("abc", ""), -1);
    EXPECT_TRUE(Functions::contains("page#numTokens=5", "#"));
    EXPECT_FALSE(Functions::contains("page", "#"));
    EXPECT_FALSE(Functions::contains("page", ""));

    // The end marker is the first one after the start marker, so the later "</a>" plays no part.
    EXPECT_EQ(Functions::stringBetweenStrings("<a>", "</a>", "x<a>in</a>y</a>"), "in");
    EXPECT_EQ(Functions::stringBetweenStrings("</a>", "<a>", "<a>in</a>"), "");  // b only before a
    EXPECT_EQ(Functions::stringBetweenStrings("[", "]", "no markers"), "");

    // The limit applies to the kept characters, not to the result: five characters plus three dots
    // make eight. A text that just fits gets no dots.
    EXPECT_EQ(Functions::padToLength(5, "abcdefg"), "abcde...");
    EXPECT_EQ(Functions::padToLength(7, "abcdefg"), "abcdefg");
    EXPECT_EQ(Functions::padToLength(2, "ééé"), "éé...");

    // Positions count characters, not bytes.
    EXPECT_EQ(Functions::indexOfString("b", "aébé"), 2);
    EXPECT_EQ(Functions::strpos("日本語=1", "="), 3);
    EXPECT_EQ(Functions::indexOfString("é", "aébé"), 1);
    EXPECT_EQ(Functions::stringBetweenStrings("«", "»", "x«é»y"), "é");

    EXPECT_EQ(Functions::stripPhoneNumber("+1 (555) 123-4567"), "+15551234567");
}

TEST(Functions, ActivityViewInCenterOfView) {
    auto v = View::initWithFrame({10, 20, 100, 60});
    auto a = Functions::getActivityViewInCenterOfView(v);
    // The frame is in the coordinates of the view's parent, since the view's own origin is added:
    // x = 10 + (100 - 20) / 2 = 50 and y = 20 + (60 - 20) / 2 = 40.
    EXPECT_EQ(a->frame(), (Rect{50, 40, 20, 20}));
    EXPECT_EQ(a->activityIndicatorViewStyle(), ActivityIndicatorStyle::Gray);
    EXPECT_TRUE(a->isAnimating());
    // The indicator is already spinning but attached to nothing; adding it to a view is left to
    // the caller.
    EXPECT_EQ(a->superview(), nullptr);
}

TEST(Functions, RandomStringLengthAndAlphabet) {
    // A fixed seed makes the 200 draws repeatable, so a failure can be reproduced.
    random::seed(7);
    for (int i = 0; i < 200; ++i) {
        auto s = Functions::randomString();
        EXPECT_GE(s.size(), 50u);
        EXPECT_LE(s.size(), 79u);
        EXPECT_EQ(s.find_first_not_of("abcdefghijklmnopqrstuvwxyz123"), std::string::npos);
    }
}

TEST(Functions, ArrayConcatKeepsOrder) {
    EXPECT_EQ(Functions::arrayConcat<int>({1, 2}, {3}), (std::vector<int>{1, 2, 3}));
}

// Keeps the reads and writes of these tests inside a temporary folder.
class DocumentsFolder : public ::testing::Test {
protected:
    void SetUp() override { files::setDocumentsDirForTests(dir.path()); }
    void TearDown() override { files::setDocumentsDirForTests(""); }
    testing::TempDir dir;
};

TEST_F(DocumentsFolder, WriteThenReadBack) {
    // Six bytes with a zero among them; the explicit length keeps the zero byte from ending the
    // text.
    const std::string bytes("\x89PNG\0\x01", 6);
    EXPECT_TRUE(Functions::writeApplicationData(bytes, "w51a.png"));
    EXPECT_EQ(Functions::applicationDataFromFile("w51a.png"), bytes);
    EXPECT_TRUE(Functions::writeApplicationData("new", "w51a.png"));
    EXPECT_EQ(Functions::applicationDataFromFile("w51a.png"), std::optional<std::string>("new"));
    // No temporary file is left beside it.
    int count = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++count;
    EXPECT_EQ(count, 1);
}

TEST_F(DocumentsFolder, MissingFileIsAbsent) {
    EXPECT_EQ(Functions::applicationDataFromFile("nothing.png"), std::nullopt);
}

TEST_F(DocumentsFolder, NamesThatLeaveTheFolderAreRefused) {
    // Separators, the two dot names and the empty name are refused for reading as well as writing,
    // so a name can only mean an entry directly in the folder.
    for (const char* name : {"../escape", "a/b", "..", ".", ""}) {
        EXPECT_FALSE(Functions::writeApplicationData("x", name)) << name;
        EXPECT_EQ(Functions::applicationDataFromFile(name), std::nullopt) << name;
    }
    // This is where "../escape" would have landed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "escape"));
}

TEST_F(DocumentsFolder, MissingFolderIsReported) {
    // A plain file where the folder should be: it can neither be found nor made.
    ASSERT_TRUE(files::writeFileAtomically(dir.file("blocker"), "x"));
    files::setDocumentsDirForTests(dir.file("blocker") + "/docs");
    log::Capture log;
    EXPECT_FALSE(Functions::writeApplicationData("x", "a.png"));
    EXPECT_TRUE(log.contains("Documents directory not found!"));
    EXPECT_EQ(Functions::applicationDataFromFile("a.png"), std::nullopt);
}

TEST(Md5, KnownDigestsInUpperCase) {
    EXPECT_EQ(md5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(md5("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6");
}

std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold.
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(Verifier, JoinsValuesThenTheKey) {
    const std::string v = requestVerifier({"iphone", "dev1", "5551234567", "doctor"});
    // The separator stands between the values and also before the key. With an empty separator,
    // "17" and "80" run together as "1780" followed directly by the key. The digest is given in
    // lower case, whereas md5 itself returns upper case.
    EXPECT_EQ(v, lower(md5("iphone:dev1:5551234567:doctor:" + SKEY())));
    EXPECT_EQ(v.size(), 32u);
    EXPECT_EQ(v.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The rating joins its values with nothing between them.
    EXPECT_EQ(requestVerifier({"17", "80"}, ""), lower(md5("1780" + SKEY())));
    // An empty first value still takes its place.
    EXPECT_EQ(requestVerifier({"", "salt42"}), lower(md5(":salt42:" + SKEY())));
}

// The values may include a token, so computing the verifier must leave no trace of them in the
// log.
TEST(Verifier, NothingOfItIsLogged) {
    log::Capture log;
    requestVerifier({"secret-token", "salt42"});
    EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace jc

namespace jc {
namespace {

TEST(Functions, ResizeImageKeepsTheAspect) {
    auto wide = Image::fromPixels(200, 100, std::vector<uint8_t>(200 * 100 * 4, 200));
    // The limit applies to the longer side. 200 by 100 scaled to 51 gives a height of 25.5, which
    // becomes 26, while 10 by 40 with a limit of 20 is halved to 5 by 20.
    auto small = Functions::resizeImageWithMaxWidth(51, wide);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->pixelWidth(), 51);
    EXPECT_EQ(small->pixelHeight(), 26);
    EXPECT_EQ(small->rgba()[0], 200);  // a flat colour stays flat

    auto tall = Image::fromPixels(10, 40, std::vector<uint8_t>(10 * 40 * 4, 0));
    auto scaled = Functions::resizeImageWithMaxWidth(20, tall);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->pixelWidth(), 5);
    EXPECT_EQ(scaled->pixelHeight(), 20);

    // A limit of zero or a missing image gives null instead of an empty image, so callers have to
    // check the result.
    EXPECT_EQ(Functions::resizeImageWithMaxWidth(0, wide), nullptr);
    EXPECT_EQ(Functions::resizeImageWithMaxWidth(51, nullptr), nullptr);
}

}  // namespace
}  // namespace jc
