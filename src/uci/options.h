// The engine's UCI options: the table, "setoption" and the option lines.
// Each option has a field in EngineSettings that setting it fills; a new
// option is a row here and a field there.
#pragma once

#include <string>

#include "search/engine.h"

// One row of the option table. A spin row's value is read as its leading
// decimal number held within min..max; a check row's is true for "true",
// "yes" or "1" in any case. A button has no value; setting it is the action.
// What setting an option does in the session besides filling its field.
enum class OptionEffect {
    None,
    ClearTable,   // every table entry emptied, once the table has its memory
    BookChanged,  // the book is read again at the next isready or go
};

struct OptionRow {
    const char* name;
    const char* default_value;
    const char* type;
    int min = 0;
    int max = 0;
    int EngineSettings::*number = nullptr;
    bool EngineSettings::*check = nullptr;
    std::string EngineSettings::*text = nullptr;
    OptionEffect effect = OptionEffect::None;
};

constexpr OptionRow spin_option(const char* name, const char* default_value, int min, int max,
                                int EngineSettings::*field) {
    return {name, default_value, "spin", min, max, field, nullptr, nullptr};
}
constexpr OptionRow check_option(const char* name, const char* default_value, bool EngineSettings::*field,
                                 OptionEffect effect = OptionEffect::None) {
    return {name, default_value, "check", 0, 0, nullptr, field, nullptr, effect};
}
constexpr OptionRow string_option(const char* name, std::string EngineSettings::*field,
                                  OptionEffect effect = OptionEffect::None) {
    return {name, "", "string", 0, 0, nullptr, nullptr, field, effect};
}
constexpr OptionRow button_option(const char* name, OptionEffect effect) {
    return {name, "", "button", 0, 0, nullptr, nullptr, nullptr, effect};
}

inline constexpr OptionRow OPTION_ROWS[] = {
    spin_option("Hash", "100", 1, 1024, &EngineSettings::hash_megabytes),
    check_option("Ponder", "false", &EngineSettings::ponder),
    check_option("SingleReply Extension", "true", &EngineSettings::single_reply_extension),
    spin_option("MultiPV", "1", 1, 256, &EngineSettings::multipv),
    spin_option("Move Overhead", "0", 0, 5000, &EngineSettings::move_overhead_ms),
    button_option("Clear Hash", OptionEffect::ClearTable),
    // Read at every "go"; the table stays as it is.
    spin_option("Threads", "1", 1, 256, &EngineSettings::threads),
    // Castling written as the king taking its rook, and KQkq read as X-FEN.
    check_option("UCI_Chess960", "false", &EngineSettings::chess960),
    // Off by default; on adds the horizon pruning rules of search/frontier.h.
    check_option("Frontier Pruning", "false", &EngineSettings::frontier_pruning),
    // Off by default; on evaluates with the fitted weights of eval/weights.h.
    check_option("Tuned Evaluation", "false", &EngineSettings::tuned_evaluation),
    // A weaker opponent: the level of UCI_Elo (search/limits.h).
    check_option("UCI_LimitStrength", "false", &EngineSettings::limit_strength),
    spin_option("UCI_Elo", "1700", 1000, 1900, &EngineSettings::elo),
    // Book moves from the Polyglot file named by "Book File", at once at "go".
    check_option("OwnBook", "false", &EngineSettings::own_book, OptionEffect::BookChanged),
    // A string option's empty value is written and read as "<empty>".
    string_option("Book File", &EngineSettings::book_file, OptionEffect::BookChanged),
    // Every "info ... score" line also carries "wdl W D L" (eval/wdl.h).
    check_option("UCI_ShowWDL", "false", &EngineSettings::show_wdl),
};
inline constexpr int OPTION_COUNT = sizeof OPTION_ROWS / sizeof OPTION_ROWS[0];

// The values as the interface sent them, one per row of OPTION_ROWS, for
// the option lines; the engine reads the typed settings.
struct EngineOptions {
    std::string values[OPTION_COUNT];
};

// Gives every option its default text and the settings the defaults' values.
void options_load_defaults(EngineOptions& options, EngineSettings& settings);
// The row whose name equals the given one case-insensitively, or -1.
int option_find(const char* name);
// The current value text; an unknown name is fatal (a fault in the engine).
const char* option_get(const EngineOptions& options, const char* name);
// Handles a "setoption ... name N value V" line (a button needs no value):
// stores the text as sent and sets the row's field in the settings. The
// line is cut in place. A string option is emptied by "value <empty>" or by
// "value" at the end of the line. Returns the row that was set, or -1.
int uci_setoption(EngineOptions& options, EngineSettings& settings, char* line);
// Writes one "option name ..." line per option, with its current value.
void options_print(const EngineOptions& options);
