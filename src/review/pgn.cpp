/*
 * Reads PGN text into games by pulling tokens from a lexer and playing each move on a board.
 * read_all gathers a game's tags and passes the first token after them to read_movetext, which
 * sets up the board from the tags and stores moves until a result, the end of the text or the next
 * game's tag. A token that belongs to the next step is put back for it. An error is kept in its
 * game and the reading goes on, so one bad game does not stop those after it.
 */
#include "review/pgn.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "rules/fen.h"
#include "board/makemove.h"
#include "review/pgn_lexer.h"
#include "rules/san.h"

namespace {

// A variation's tokens written back as one line of PGN text.
void append_token(std::string& line, const PgnToken& token) {
    std::string piece;
    switch (token.kind) {
        case PGN_COMMENT: {
            std::string text = token.text;
            // A ;-comment may hold a brace; inside {} it would end the comment.
            std::replace(text.begin(), text.end(), '}', ')');
            std::replace(text.begin(), text.end(), '\n', ' ');
            std::replace(text.begin(), text.end(), '\r', ' ');
            piece = "{" + text + "}";
            break;
        }
        case PGN_NAG: piece = "$" + std::to_string(token.nag); break;
        case PGN_OPEN: piece = "("; break;
        case PGN_CLOSE: piece = ")"; break;
        default: piece = token.text; break;
    }
    // No blank after '(' or before ')': the tokens "(", "Nf3", "Nc6" and ")" give "(Nf3 Nc6)".
    const bool glue = !line.empty() && (line.back() == '(' || token.kind == PGN_CLOSE);
    if (!line.empty() && !glue) line += ' ';
    line += piece;
}

// Case, blanks and hyphens are ignored, so "Fischer-Random" and "Chess 960" both match.
bool is_chess960_variant(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '-'; }), name.end());
    return name == "chess960" || name == "fischerandom" || name == "fischerrandom" || name == "frc";
}

// Only case is ignored here and blanks count, so "From Position" matches but "FromPosition" does
// not. An empty value is taken as standard chess.
bool is_standard_variant(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.empty() || name == "standard" || name == "normal" || name == "from position" || name == "chess";
}

bool fen_black_starts(const std::string& fen) {
    const size_t blank = fen.find(' ');
    return blank != std::string::npos && blank + 1 < fen.size() && fen[blank + 1] == 'b';
}

// The sixth field of the FEN; 1 when it is absent or unreadable.
int fen_first_move_number(const std::string& fen) {
    // Each pass steps past one blank, so five passes reach the sixth field: a FEN ending in "w - -
    // 0 24" gives 24.
    size_t at = 0;
    for (int field = 0; field < 5 && at != std::string::npos; ++field) {
        at = fen.find(' ', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos || at >= fen.size() || !std::isdigit(static_cast<unsigned char>(fen[at]))) return 1;
    const long number = std::strtol(fen.c_str() + at, nullptr, 10);
    return number >= 1 && number < 100000 ? static_cast<int>(number) : 1;
}

// Reads games one after another from the lexer's tokens.
class GameReader {
public:
    explicit GameReader(const std::string& text) : lexer_(text) {}
    PgnFile read_all();

private:
    // Starts the game's board from its tags; false with the game's error set.
    bool start_board(PgnGame& game);
    void read_movetext(PgnGame& game, PgnToken token);
    bool read_variation(std::string& line);
    void fail(PgnGame& game, const std::string& why);

    PgnLexer lexer_;
    // One slot only: a second put_back before the next take would overwrite the first token.
    PgnToken pending_;
    bool has_pending_ = false;
    std::unique_ptr<Board> board_ = std::make_unique<Board>();
    bool saw_tag_ = false;

    PgnToken take() {
        if (has_pending_) {
            has_pending_ = false;
            return pending_;
        }
        return lexer_.next();
    }
    void put_back(const PgnToken& token) {
        pending_ = token;
        has_pending_ = true;
    }
};

void GameReader::fail(PgnGame& game, const std::string& why) {
    // The first error stays and later ones are dropped. A non-empty error also stops read_movetext
    // from playing further moves.
    if (game.error.empty()) game.error = why;
}

bool GameReader::start_board(PgnGame& game) {
    const std::string& variant = pgn_tag(game, "Variant");
    // "?" is what pgn_tag returns when the tag is absent.
    if (variant != "?" && !is_standard_variant(variant)) {
        if (!is_chess960_variant(variant)) {
            fail(game, "variant \"" + variant + "\" is not played by this program");
            return false;
        }
        game.chess960 = true;
    }
    // With several FEN tags the last one wins, whereas pgn_tag gives the first match.
    // pgn_start_board reads start_fen and chess960, so both must be set before it is called.
    for (const auto& [name, value] : game.tags)
        if (name == "FEN") game.start_fen = value;
    game.black_starts = fen_black_starts(game.start_fen);
    game.first_move_number = fen_first_move_number(game.start_fen);
    std::string error;
    if (!pgn_start_board(game, *board_, &error)) {
        fail(game, "bad FEN tag: " + error);
        return false;
    }
    return true;
}

// The caller has already consumed the opening '(', hence the depth of 1. Moves inside are kept as
// text and not checked against the board; "(a (b) c)" takes the depth through 1, 2, 1 and 0.
bool GameReader::read_variation(std::string& line) {
    int depth = 1;
    line = "(";
    while (depth > 0) {
        const PgnToken token = take();
        if (token.kind == PGN_END || token.kind == PGN_BAD || token.kind == PGN_TAG) {
            // Left for read_movetext, which must still see the end, the bad token or the next
            // game's tag to act on it.
            put_back(token);
            return false;
        }
        if (token.kind == PGN_OPEN) ++depth;
        if (token.kind == PGN_CLOSE) --depth;
        append_token(line, token);
    }
    return true;
}

void GameReader::read_movetext(PgnGame& game, PgnToken token) {
    // A bad start position does not end the reading: the tokens are still consumed up to the
    // game's end, so the next game begins at the right place.
    const bool board_ready = start_board(game);
    for (;; token = take()) {
        switch (token.kind) {
            // A last game without its result is read as unfinished.
            case PGN_END: return;
            case PGN_RESULT: game.result = token.text; return;
            case PGN_TAG:
                // A game without a result ends where the next one's tags begin.
                put_back(token);
                return;
            // In this switch `continue` goes on to the next token, while `break` leads to the move
            // code below.
            case PGN_BAD: fail(game, token.text); continue;
            case PGN_NUMBER: continue;
            case PGN_CLOSE: fail(game, "')' without its '('"); continue;
            case PGN_COMMENT:
                if (game.moves.empty()) game.intro_comments.push_back(token.text);
                else game.moves.back().comments.push_back(token.text);
                continue;
            case PGN_NAG:
                if (game.moves.empty()) fail(game, "NAG before the first move");
                else if (token.nag > 0) game.moves.back().nags.push_back(token.nag);
                continue;
            case PGN_OPEN: {
                std::string line;
                if (!read_variation(line)) fail(game, "variation without its ')'");
                else if (game.moves.empty()) fail(game, "variation before the first move");
                else game.moves.back().variations.push_back(line);
                continue;
            }
            case PGN_SYMBOL: break;
        }
        // A detached "e.p." belongs to the capture before it.
        if (token.text == "e.p." && !game.moves.empty()) continue;
        // After an error no more moves are played, since the board may no longer fit the text; the
        // moves read before it stay in the game.
        if (!board_ready || !game.error.empty()) continue;
        if (static_cast<int>(game.moves.size()) >= PGN_PLY_LIMIT) {
            fail(game, "longer than " + std::to_string(PGN_PLY_LIMIT) + " plies");
            continue;
        }
        const int ply = static_cast<int>(game.moves.size());
        // The board must stand exactly after the moves stored so far, as SAN has meaning only in
        // its position. So a move is either both stored and made, or neither.
        const Move move = san_read(token.text.c_str(), *board_, game.chess960);
        if (move == MOVE_NONE) {
            fail(game, "move " + pgn_move_number(game, ply, true) + " " + token.text + ": not a legal move");
            continue;
        }
        PgnMove entry{};
        entry.move = move;
        // Written from the move itself, and before it is made, so the stored SAN does not depend
        // on how the file spelled it.
        entry.san = san_write(move, *board_);
        // A suffix written on the move ("e4!?") is its NAG.
        const size_t suffix = token.text.find_first_of("!?");
        if (suffix != std::string::npos) {
            const int nag = pgn_suffix_nag(token.text.substr(suffix));
            if (nag > 0) entry.nags.push_back(nag);
        }
        game.moves.push_back(entry);
        UndoRecord undo;
        move_make(*board_, move, undo);
    }
}

PgnFile GameReader::read_all() {
    PgnFile file;
    for (;;) {
        PgnToken token = take();
        if (token.kind == PGN_END) break;
        PgnGame game;
        game.number = static_cast<int>(file.games.size()) + 1;
        // A bad token at the start of a line among the tags is recorded and skipped, rather than
        // taken as the start of the movetext.
        for (; token.kind == PGN_TAG || (token.kind == PGN_BAD && token.line_start && game.moves.empty());
             token = take()) {
            if (token.kind == PGN_BAD) {
                fail(game, token.text);
                continue;
            }
            saw_tag_ = true;
            game.tags.emplace_back(token.text, token.value);
        }
        if (token.kind == PGN_END) {
            // Tags with nothing after them still make a game, one with an error; an end without
            // tags adds none.
            if (!game.tags.empty()) {
                fail(game, "the file ends after the tag pairs");
                file.games.push_back(game);
            }
            break;
        }
        read_movetext(game, token);
        file.games.push_back(std::move(game));
    }
    // Moves stored before an error count too, so a file without tags passes as PGN once a single
    // legal move was read.
    const bool any_move = std::any_of(file.games.begin(), file.games.end(),
                                      [](const PgnGame& game) { return !game.moves.empty(); });
    if (file.games.empty()) file.error = "no games in the input";
    else if (!saw_tag_ && !any_move) file.error = "the input is not PGN: no tag pair and no legal move in it";
    return file;
}

}  // namespace

PgnFile pgn_read(const std::string& text) {
    GameReader reader(text);
    PgnFile file = reader.read_all();
    // NUL bytes in a file with a game in it are one game's fault; with none,
    // the file is binary throughout.
    const bool any_read = std::any_of(file.games.begin(), file.games.end(),
                                      [](const PgnGame& game) { return game.error.empty(); });
    if (!any_read && text.find('\0') != std::string::npos) {
        file.games.clear();
        file.error = "the input is not PGN: it holds binary data";
    }
    return file;
}

// The reference points into game.tags, or to the static "?" when the name is absent, so it holds
// only while the game's tags stay unchanged. Names are compared with case.
const std::string& pgn_tag(const PgnGame& game, const char* name) {
    static const std::string UNKNOWN = "?";
    for (const auto& [tag, value] : game.tags)
        if (tag == name) return value;
    return UNKNOWN;
}

bool pgn_start_board(const PgnGame& game, Board& board, std::string* error) {
    if (game.start_fen.empty()) {
        board_from_fen(board, START_FEN, game.chess960);
        return true;
    }
    return board_from_fen_checked(board, game.start_fen.c_str(), game.chess960, error);
}

std::string pgn_move_number(const PgnGame& game, int ply, bool black_dots) {
    // Counting a Black start as one ply already gone makes the even offsets White's moves. With
    // Black starting at move 23, ply 0 has offset 1 and gives "23...", and ply 1 has offset 2 and
    // gives "24.".
    const int offset = ply + (game.black_starts ? 1 : 0);
    const int number = game.first_move_number + offset / 2;
    if (offset % 2 == 0) return std::to_string(number) + ".";
    return std::to_string(number) + (black_dots ? "..." : ".");
}
