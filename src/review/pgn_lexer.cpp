/*
 * Cuts PGN text into tokens, one for each call of next(), which skips blanks and % lines and then
 * lets the first character decide how to read on. The reading position at_ is shared by all the
 * readers, and each leaves it behind what it consumed, so calls must run in order and each starts
 * where the last stopped. Unreadable input comes back as a PGN_BAD token with its reason in text,
 * and reading goes on after it. At the end of the text every further call gives PGN_END.
 */
#include "review/pgn_lexer.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_symbol_char(char c) {
    // The dot is a symbol character, so "12.e4" is first taken as one piece and split in
    // read_symbol. The NUL test is needed because strchr also finds the string's own terminator.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("_+#=:-/.", c));
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// A NUL byte is binary data: the comment or tag that holds it is not text,
// and its game is left out rather than the whole file.
constexpr const char* NUL_IN_COMMENT = "binary data (a NUL byte) in a comment";

}  // namespace

int pgn_suffix_nag(const std::string& suffix) {
    // The order is the NAG numbering: "!?" stands at index 4 and gives 5.
    static const char* const SUFFIXES[] = {"!", "?", "!!", "??", "!?", "?!"};
    for (int i = 0; i < 6; ++i)
        if (suffix == SUFFIXES[i]) return i + 1;
    return 0;
}

// Keeps a reference to the text, not a copy, so the caller's string must outlive the lexer.
PgnLexer::PgnLexer(const std::string& text) : text_(text) {
    // A UTF-8 byte-order mark says nothing about the games.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
}

void PgnLexer::skip_blanks() {
    // Goes round again after a % line: the scan stops on its '\n', and reading that newline sets
    // line_start_ again, so several % lines in a row are all skipped.
    for (;;) {
        while (at_ < text_.size() && is_blank(text_[at_])) {
            if (text_[at_] == '\n') line_start_ = true;
            ++at_;
        }
        // A line starting with % is an escape to other programs: skipped whole.
        if (at_ < text_.size() && text_[at_] == '%' && line_start_) {
            while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            continue;
        }
        return;
    }
}

PgnToken PgnLexer::next() {
    skip_blanks();
    PgnToken token;
    // The flag is copied before it is cleared. From here to the next newline skipped as a blank, a
    // % is no escape but an unexpected character.
    token.line_start = line_start_;
    line_start_ = false;
    if (at_ >= text_.size()) return token;
    const char c = text_[at_];
    if (c == '[') return read_tag();
    if (c == '{') return read_brace_comment();
    if (c == ';') {
        const size_t end = text_.find('\n', at_);
        // The newline itself stays unread, so the next skip_blanks sees it and a % line after the
        // comment is still recognised.
        const size_t stop = end == std::string::npos ? text_.size() : end;
        token.kind = PGN_COMMENT;
        token.text = text_.substr(at_ + 1, stop - at_ - 1);
        if (!token.text.empty() && token.text.back() == '\r') token.text.pop_back();
        // Written back as a {} comment, which a brace would end early.
        std::replace(token.text.begin(), token.text.end(), '}', ')');
        at_ = stop;
        if (token.text.find('\0') != std::string::npos) {
        token.kind = PGN_BAD;
        token.text = NUL_IN_COMMENT;
    }
        return token;
    }
    if (c == '(' || c == ')') {
        token.kind = c == '(' ? PGN_OPEN : PGN_CLOSE;
        ++at_;
        return token;
    }
    if (c == '*') {
        token.kind = PGN_RESULT;
        token.text = "*";
        ++at_;
        return token;
    }
    if (c == '$') {
        // Takes at most three digits, which keeps stoi in range: "$1234" gives NAG 123, and the
        // "4" is read as the next token. A lone "$" is consumed as PGN_BAD.
        size_t end = at_ + 1;
        while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9' && end - at_ < 4) ++end;
        token.kind = end > at_ + 1 ? PGN_NAG : PGN_BAD;
        token.nag = end > at_ + 1 ? std::stoi(text_.substr(at_ + 1, end - at_ - 1)) : 0;
        token.text = "NAG without a number";
        at_ = end;
        return token;
    }
    if (c == '!' || c == '?') {
        // One or two marks form a suffix, and every such pair is in pgn_suffix_nag's table, so the
        // result is not 0 here. "!!!" gives 3 and then 1.
        size_t end = at_;
        while (end < text_.size() && (text_[end] == '!' || text_[end] == '?') && end - at_ < 2) ++end;
        token.nag = pgn_suffix_nag(text_.substr(at_, end - at_));
        token.kind = PGN_NAG;
        at_ = end;
        return token;
    }
    if (is_symbol_char(c)) return read_symbol();
    token.kind = PGN_BAD;
    token.text = "unexpected character";
    if (c >= 0x20 && c < 0x7F) token.text += std::string(" '") + c + "'";
    if (c == '\0') token.text = "binary data (a NUL byte)";
    // The bad character is stepped over, otherwise the next call would meet it again and never get
    // on.
    ++at_;
    return token;
}

PgnToken PgnLexer::read_tag() {
    PgnToken token;
    token.kind = PGN_BAD;
    token.text = "unreadable tag pair";
    token.line_start = true;
    ++at_;
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    const size_t name_start = at_;
    while (at_ < text_.size() && is_symbol_char(text_[at_])) ++at_;
    const std::string name = text_.substr(name_start, at_ - name_start);
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    if (name.empty() || at_ >= text_.size() || text_[at_] != '"') {
        // Resynchronise at the line end, so one bad line is one error.
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        return token;
    }
    ++at_;
    std::string value;
    // A value may not run over the line end, so a missing closing quote costs one line and not the
    // tags below it.
    while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\n') {
        // A backslash is dropped just before a quote or another backslash; in front of other
        // characters it stays part of the value.
        if (text_[at_] == '\\' && at_ + 1 < text_.size() && (text_[at_ + 1] == '"' || text_[at_ + 1] == '\\')) ++at_;
        value += text_[at_++];
    }
    if (at_ >= text_.size() || text_[at_] != '"' || value.find('\0') != std::string::npos) return token;
    ++at_;
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    if (at_ >= text_.size() || text_[at_] != ']') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        return token;
    }
    ++at_;
    // The kind has been PGN_BAD since the start and changes here, once name, quotes and closing
    // bracket have all been found.
    token.kind = PGN_TAG;
    token.text = name;
    token.value = value;
    return token;
}

PgnToken PgnLexer::read_brace_comment() {
    PgnToken token;
    // Braces do not nest: the first '}' ends the comment, whatever was opened inside it.
    const size_t end = text_.find('}', at_);
    if (end == std::string::npos) {
        // Without a closing brace the rest of the text is used up, so this is one error followed
        // by PGN_END.
        at_ = text_.size();
        token.kind = PGN_BAD;
        token.text = "comment without its closing brace";
        return token;
    }
    token.kind = PGN_COMMENT;
    token.text = text_.substr(at_ + 1, end - at_ - 1);
    at_ = end + 1;
    if (token.text.find('\0') != std::string::npos) {
        token.kind = PGN_BAD;
        token.text = NUL_IN_COMMENT;
    }
    return token;
}

PgnToken PgnLexer::read_symbol() {
    PgnToken token;
    const size_t start = at_;
    while (at_ < text_.size() && is_symbol_char(text_[at_])) ++at_;
    // A move's own suffix ("e4!?") becomes its NAG; the lexer hands it on
    // as the next token.
    token.text = text_.substr(start, at_ - start);
    const std::string& t = token.text;
    if (t == "1-0" || t == "0-1" || t == "1/2-1/2") {
        token.kind = PGN_RESULT;
        return token;
    }
    size_t digits = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
    // A number needs its dot: "12" alone falls through to PGN_SYMBOL, as does "..." without
    // digits.
    if (digits > 0 && digits < t.size() && t[digits] == '.') {
        size_t dots = digits;
        while (dots < t.size() && t[dots] == '.') ++dots;
        if (dots == t.size()) {
            token.kind = PGN_NUMBER;
            return token;
        }
        // "12.e4" or "12...Nf6": the number is dropped, the move read again.
        at_ = start + dots;
        token.kind = PGN_NUMBER;
        // t refers to token.text, so it changes with this assignment and must not be used for the
        // full symbol afterwards. For "12...Nf6" the text becomes "12..." and at_ stands on the N.
        token.text = t.substr(0, dots);
        return token;
    }
    token.kind = PGN_SYMBOL;
    return token;
}
