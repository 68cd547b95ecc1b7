#include "uci/options.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"

EngineOption option_table[] = {
    {"Hash", true, "100", "spin", "min 1 max 1024", nullptr},
    {"Ponder", true, "false", "check", "", nullptr},
    // Listed and settable; nothing in the engine reads it.
    {"SingleReply Extension", true, "true", "check", "", nullptr},
    // Off: the search as designed. On: the frontier rules in search/frontier.h.
    {"Frontier Pruning", true, "false", "check", "", nullptr},
    {nullptr, false, nullptr, nullptr, nullptr, nullptr},
};

namespace {

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

}  // namespace

void options_load_defaults() {
    for (EngineOption* row = option_table; row->name != nullptr; ++row) {
        EngineOption* option = option_find(row->name);
        string_replace(&option->value, option->default_value);
    }
}

EngineOption* option_find(const char* name) {
    for (EngineOption* row = option_table; row->name != nullptr; ++row) {
        if (equal_ignoring_case(row->name, name)) return row;
    }
    return nullptr;
}

const char* option_get(const char* name) {
    EngineOption* option = option_find(name);
    if (option == nullptr) exit_fatal("option_get(): error in option \"%s\"\n", name);
    return option->value;
}

int option_int(const char* name) {
    // strtol rather than atoi: a number too large for an int saturates
    // instead of being undefined.
    long value = strtol(option_get(name), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool option_bool(const char* name) {
    const char* value = option_get(name);
    return equal_ignoring_case(value, "true") || equal_ignoring_case(value, "yes") ||
           equal_ignoring_case(value, "1");
}

void uci_setoption(char* line) {
    char* name = strstr(line, "name ");
    char* value = strstr(line, "value ");
    if (name == nullptr || value == nullptr || name >= value) return;
    // The blank before "value " ends the name; blanks inside it belong to it.
    char* name_end = value - 1;
    *name_end = '\0';
    name += strlen("name ");
    value += strlen("value ");
    // In "name value 5" the name would begin past its own end: it is empty.
    if (name > name_end) name = name_end;
    EngineOption* option = option_find(name);
    if (option == nullptr) return;
    string_replace(&option->value, value);
}

void options_print() {
    for (const EngineOption* row = option_table; row->name != nullptr; ++row) {
        if (!row->declared) continue;
        if (row->extra != nullptr && row->extra[0] != '\0')
            uci_write("option name %s type %s default %s %s", row->name, row->type, row->value,
                      row->extra);
        else
            uci_write("option name %s type %s default %s", row->name, row->type, row->value);
    }
}
