// The engine's UCI options: the table, its readers and "setoption".
#pragma once

#include <string>

// One row of the option table.
struct OptionRow {
    const char* name;
    const char* default_value;
    const char* type;
    const char* extra;  // words listed after the default; may be empty
};

// A button has no value; setting it is the action.
inline constexpr OptionRow OPTION_ROWS[] = {
    {"Hash", "100", "spin", "min 1 max 1024"},
    {"Ponder", "false", "check", ""},
    {"SingleReply Extension", "true", "check", ""},
    {"MultiPV", "1", "spin", "min 1 max 256"},
    {"Move Overhead", "0", "spin", "min 0 max 5000"},
    {"Clear Hash", "", "button", ""},
    // Read at every "go"; the table stays as it is.
    {"Threads", "1", "spin", "min 1 max 256"},
    // Castling written as the king taking its rook, and KQkq read as X-FEN.
    {"UCI_Chess960", "false", "check", ""},
    // Off by default; on adds the horizon pruning rules of search/frontier.h.
    {"Frontier Pruning", "false", "check", ""},
    // Off by default; on evaluates with the fitted weights of eval/weights.h.
    {"Tuned Evaluation", "false", "check", ""},
    // A weaker opponent: the level of UCI_Elo (search/strength.h).
    {"UCI_LimitStrength", "false", "check", ""},
    {"UCI_Elo", "1700", "spin", "min 1000 max 1900"},
    // Book moves from the Polyglot file named by "Book File", at once at "go".
    {"OwnBook", "false", "check", ""},
    // A string option's empty value is written and read as "<empty>".
    {"Book File", "", "string", ""},
    // Every "info ... score" line also carries "wdl W D L" (eval/wdl.h).
    {"UCI_ShowWDL", "false", "check", ""},
};
inline constexpr int OPTION_COUNT = sizeof OPTION_ROWS / sizeof OPTION_ROWS[0];

// The values as the interface sent them, one per row of OPTION_ROWS.
struct EngineOptions {
    std::string values[OPTION_COUNT];
};

// Gives every option its default.
void options_load_defaults(EngineOptions& options);
// The row whose name equals the given one case-insensitively, or -1.
int option_find(const char* name);
// The current value text; an unknown name is fatal (a fault in the engine).
const char* option_get(const EngineOptions& options, const char* name);
// The decimal integer at the start of the value, 0 when there is none.
int option_int(const EngineOptions& options, const char* name);
// A spin option's integer value held within the range its row declares
// ("min A max B"), as the engine reads it: "setoption" stores any text.
int option_spin(const EngineOptions& options, const char* name);
// True for "true", "yes" or "1" in any case; false for every other text.
bool option_bool(const EngineOptions& options, const char* name);
// Handles a "setoption ... name N value V" line (a button needs no value);
// the line is cut in place. A string option is emptied by "value <empty>"
// or by "value" at the end of the line. Returns the row that was set, or -1.
int uci_setoption(EngineOptions& options, char* line);
// Writes one "option name ..." line per option, with its current value.
void options_print(const EngineOptions& options);
