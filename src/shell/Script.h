// The automation script format: one step per line, words separated by blanks,
// double quotes around words with blanks ("\"" and "\\" inside), "#" starts a
// comment. See README.md, "Automation".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jc::shell {

struct ScriptStep {
    enum class Kind {
        Tap,         // tap TARGET
        TapAt,       // tap-at X Y
        Type,        // type TARGET TEXT
        Clear,       // clear TARGET
        WaitText,    // wait-text TEXT [SECONDS]
        WaitGone,    // wait-gone TEXT [SECONDS]
        WaitAlert,   // wait-alert [TITLE] [SECONDS]
        WaitSheet,   // wait-sheet [TITLE] [SECONDS]
        Press,       // press BUTTON
        Scroll,      // scroll TARGET DY
        Screenshot,  // screenshot FILE
        DumpTree,    // dump-tree FILE
        Sleep,       // sleep SECONDS
        CheckLayout, // check-layout
    };
    Kind kind = Kind::Sleep;
    int line = 0;
    std::string source;  // the line as written, for messages
    std::string target;  // view, text, title or file
    std::string text;    // what `type` types
    double x = 0, y = 0;
    double seconds = 10;
};

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::string error;  // empty when the whole script parsed
};

ParsedScript parseScript(const std::string& text);
// Splits one line into words; nullopt when a quote is left open.
std::optional<std::vector<std::string>> splitWords(const std::string& line);

}  // namespace jc::shell
