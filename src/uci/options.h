// The engine's UCI options: the table, its readers and "setoption".
#pragma once

// One row of the option table; values are kept as the text the interface sent.
struct EngineOption {
    const char* name;
    bool declared;  // listed in the reply to "uci"
    const char* default_value;
    const char* type;
    const char* extra;  // words listed after the default; may be empty
    char* value;        // private copy, replaced by string_replace
};

// Hash, Ponder, SingleReply Extension, Frontier Pruning, ended by a row whose name is null.
extern EngineOption option_table[];

// Gives every option a copy of its default; once at start-up.
void options_load_defaults();
// The first row whose name equals the given one case-insensitively, or null.
EngineOption* option_find(const char* name);
// The current value text; an unknown name is fatal (a fault in the engine).
const char* option_get(const char* name);
// The decimal integer at the start of the value, 0 when there is none.
int option_int(const char* name);
// True for "true", "yes" or "1" in any case; false for every other text.
bool option_bool(const char* name);
// Handles a "setoption ... name N value V" line; the line is cut in place.
void uci_setoption(char* line);
// Writes one "option name ..." line per declared option, with its current value.
void options_print();
