// The tokens of PGN text, for the game reader.
#pragma once

#include <string>

enum PgnTokenKind {
    PGN_END,
    PGN_TAG,        // text: the name, value: the unescaped value
    PGN_COMMENT,    // text: the comment, from {} or from ; to the line end
    PGN_OPEN,       // (
    PGN_CLOSE,      // )
    PGN_NAG,        // value: the number, from $N or a suffix such as "!?"
    PGN_NUMBER,     // a move number with its dots
    PGN_RESULT,     // 1-0, 0-1, 1/2-1/2, *
    PGN_SYMBOL,     // a move, or anything else the reader must judge
    PGN_BAD,        // text: what is wrong
};

struct PgnToken {
    PgnTokenKind kind = PGN_END;
    std::string text;
    std::string value;
    int nag = 0;
    bool line_start = false;  // the token begins its line
};

class PgnLexer {
public:
    explicit PgnLexer(const std::string& text);
    PgnToken next();

private:
    void skip_blanks();
    PgnToken read_tag();
    PgnToken read_brace_comment();
    PgnToken read_symbol();

    const std::string& text_;
    size_t at_ = 0;
    bool line_start_ = true;
};

// The NAG number of a move suffix ("!" 1, "?" 2, "!!" 3, "??" 4, "!?" 5,
// "?!" 6), 0 for anything else.
int pgn_suffix_nag(const std::string& suffix);
