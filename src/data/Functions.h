// Stateless helpers shared across the program: escaping for addresses, ages
// as text, phone numbers for display, substring searches, the e-mail check,
// a centred busy indicator and files in the documents folder.
//
// Texts are UTF-8; lengths and positions count characters (code points).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace jc {

class Functions {
public:
    Functions() = delete;

    // Percent-escapes every character that may not stand in an address
    // (letters, digits and ! $ & ' ( ) * + , - . / : ; = ? @ _ ~ stay), so a
    // whole address may pass through. No result for absent text or text with a
    // character outside ASCII.
    static std::optional<std::string> urlEncodeValue(const std::optional<std::string>& value);

    // "in the last 5 minutes ", "5 minutes ago ", "2 day ago ", ... (each ends in a space).
    static std::string timeAgo(int64_t seconds);
    // Rounds half down: 5.5 gives 5, 5.51 gives 6.
    static int64_t roundDouble(double value);

    // "(555) 123-4567", "1 (555) 123-4567", "+1 (555) 123-4567", "555-1234", ...
    // Absent or empty text comes back unchanged.
    static std::optional<std::string> formatAsUSPhoneNumber(const std::optional<std::string>& phone);
    // The display arrangement of a stripped number without its "+1" or "1"
    // (`prefixed`) or of one that had none, by its length in characters.
    static std::string arrangePhoneNumber(std::string_view number, bool prefixed);

    // True when the whole text is an address the (lower-case only) pattern admits.
    static bool validateEmailAddress(std::string_view email);

    // A new grey 20 x 20 busy indicator centred on the view's frame, spinning,
    // in no view yet.
    static std::shared_ptr<ActivityIndicatorView> getActivityViewInCenterOfView(const std::shared_ptr<View>& view);

    // Files in the documents folder. The name must be a plain file name: one
    // holding "/" or naming "." or ".." is refused (false / absent). A write
    // replaces the file whole (files::replaceFile) but does not wait for the
    // disk: the folder holds caches, which a reader checks.
    static bool writeApplicationData(const std::string& data, const std::string& fileName);
    static std::optional<std::string> applicationDataFromFile(const std::string& fileName);

    // Position of the first occurrence, -1 when absent or the needle is empty.
    static int64_t indexOfString(std::string_view needle, std::string_view text);
    static int64_t strpos(std::string_view text, std::string_view needle);
    static bool contains(std::string_view text, std::string_view needle);
    // The part between the first `a` and the first `b` after it; empty when either is missing.
    static std::string stringBetweenStrings(std::string_view a, std::string_view b, std::string_view text);
    // Longer than n characters: the first n and "..."; otherwise unchanged.
    static std::string padToLength(int64_t n, std::string_view text);
    // Removes every "(", ")", "-" and " ".
    static std::string stripPhoneNumber(std::string_view phone);

    // The image scaled so that its longer side is `maxWidth` points; none for
    // no image or a width below 1.
    static std::shared_ptr<Image> resizeImageWithMaxWidth(int maxWidth, const std::shared_ptr<Image>& image);

    // 50 to 79 characters drawn from a-z, 1, 2 and 3.
    static std::string randomString();

    template <typename T>
    static std::vector<T> arrayConcat(const std::vector<T>& a, const std::vector<T>& b) {
        std::vector<T> out;
        out.reserve(a.size() + b.size());
        out.insert(out.end(), a.begin(), a.end());
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
};

// MD5 of the text's UTF-8 bytes: 32 upper-case hexadecimal digits.
std::string md5(std::string_view text);

// The `verifier` of a request: its values joined by the separator (":" for
// every request but the rating, which joins them with nothing), the service
// key last, hashed with md5 and lowered. The joined text never leaves here.
std::string requestVerifier(const std::vector<std::string>& values, std::string_view separator = ":");

}  // namespace jc
