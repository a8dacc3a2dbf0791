/*
 * Turns the text of an automation script into a list of checked steps. Each line is split into
 * words, its first word is looked up in a table giving the step's kind and how many arguments it
 * takes, and the arguments are then stored in the fields that kind uses. The first bad line ends
 * the parse with a message and an empty list, so a script with a mistake near its end does not run
 * halfway.
 */
#include "shell/Script.h"

#include <charconv>
#include <map>
#include <sstream>

namespace jc::shell {

// Blank lines and comment lines give an empty list, which is different from the nullopt of an open
// quote.
std::optional<std::vector<std::string>> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Reached only where a word could begin, so a # inside an unquoted word stays part of it:
        // a#b is one word.
        if (c == '#')
            break;
        std::string word;
        // A quote opens a quoted word only at the word's start; later in an unquoted word it is an
        // ordinary character. The word ends at the closing quote even if no blank follows, so "a"b
        // gives two words, and "" gives one empty word.
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // i already points past d here, so line[i] is the character after the backslash.
                // Only a quote or a backslash can be escaped; \n in a script stays two characters.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed)
                return std::nullopt;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

namespace {

// The whole word must be a number, so 12px is refused. The value in out counts only when the
// result is true, since the digits before the bad character may have been stored already.
bool toNumber(const std::string& s, double& out) {
    if (s.empty())
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

ParsedScript parseScript(const std::string& text) {
    using K = ScriptStep::Kind;
    // name -> (kind, required words, optional words)
    struct Shape {
        K kind;
        int required;
        int optional;
    };
    // The counts are checked before any argument is read, and the switch below relies on them when
    // it indexes the words. A new step that falls to the default case needs at least one required
    // word.
    static const std::map<std::string, Shape> shapes = {
        {"tap", {K::Tap, 1, 0}},           {"tap-at", {K::TapAt, 2, 0}},
        {"type", {K::Type, 2, 0}},         {"clear", {K::Clear, 1, 0}},
        {"wait-text", {K::WaitText, 1, 1}}, {"wait-gone", {K::WaitGone, 1, 1}},
        {"wait-alert", {K::WaitAlert, 0, 2}}, {"wait-sheet", {K::WaitSheet, 0, 2}},
        {"press", {K::Press, 1, 0}},       {"scroll", {K::Scroll, 2, 0}},
        {"screenshot", {K::Screenshot, 1, 0}}, {"dump-tree", {K::DumpTree, 1, 0}},
        {"sleep", {K::Sleep, 1, 0}},       {"check-layout", {K::CheckLayout, 0, 0}},
    };

    ParsedScript result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Uses the current line number by reference and drops the steps parsed so far.
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(number) + ": " + why;
        result.steps.clear();
        return result;
    };
    while (std::getline(in, line)) {
        ++number;
        auto words = splitWords(line);
        if (!words)
            return fail("a quote is not closed");
        if (words->empty())
            continue;
        auto it = shapes.find((*words)[0]);
        if (it == shapes.end())
            return fail("unknown step \"" + (*words)[0] + "\"");
        const Shape& shape = it->second;
        // The step's own name is not counted. As type takes exactly two arguments, a text with
        // blanks must be quoted.
        int args = int(words->size()) - 1;
        if (args < shape.required || args > shape.required + shape.optional)
            return fail("\"" + (*words)[0] + "\" takes " + std::to_string(shape.required) +
                        (shape.optional ? " to " + std::to_string(shape.required + shape.optional) : "") +
                        " arguments");
        ScriptStep step;
        step.kind = shape.kind;
        step.line = number;
        auto start = line.find_first_not_of(" \t");
        step.source = line.substr(start == std::string::npos ? 0 : start);
        // Takes off the carriage return left by files with Windows line ends, which would garble
        // the messages.
        while (!step.source.empty() && (step.source.back() == '\r' || step.source.back() == ' '))
            step.source.pop_back();
        const auto& w = *words;
        switch (shape.kind) {
            case K::TapAt:
                if (!toNumber(w[1], step.x) || !toNumber(w[2], step.y))
                    return fail("tap-at takes two numbers");
                break;
            case K::Type:
                step.target = w[1];
                step.text = w[2];
                break;
            case K::Scroll:
                step.target = w[1];
                if (!toNumber(w[2], step.y))
                    return fail("scroll takes a number of points");
                break;
            case K::Sleep:
                if (!toNumber(w[1], step.seconds) || step.seconds < 0)
                    return fail("sleep takes a number of seconds");
                break;
            case K::WaitText:
            case K::WaitGone:
                step.target = w[1];
                // Without a second argument the limit keeps the 10 seconds a ScriptStep starts
                // with.
                if (args == 2 && (!toNumber(w[2], step.seconds) || step.seconds < 0))
                    return fail("the time limit must be a number of seconds");
                break;
            case K::WaitAlert:
            case K::WaitSheet: {
                // An optional title, then an optional time limit; a lone number is the limit.
                double secs;
                // The quotes are gone by now, so wait-alert "5" also means a limit of 5 seconds.
                // To wait for the title 5, give both words: wait-alert 5 10.
                if (args == 1 && toNumber(w[1], secs)) {
                    step.seconds = secs;
                } else {
                    if (args >= 1)
                        step.target = w[1];
                    if (args == 2 && (!toNumber(w[2], step.seconds) || step.seconds < 0))
                        return fail("the time limit must be a number of seconds");
                }
                break;
            }
            case K::CheckLayout:
                break;
            // The kinds left over, such as tap, press and screenshot, have exactly one argument,
            // so w[1] exists.
            default:
                step.target = w[1];
                break;
        }
        result.steps.push_back(std::move(step));
    }
    return result;
}

}  // namespace jc::shell
