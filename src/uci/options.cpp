#include "uci/options.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"

namespace {

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

bool is_type(int row, const char* type) { return std::strcmp(OPTION_ROWS[row].type, type) == 0; }

// What GUIs send and show for an empty string value.
constexpr const char* EMPTY_WORD = "<empty>";

}  // namespace

void options_load_defaults(EngineOptions& options) {
    for (int i = 0; i < OPTION_COUNT; ++i) options.values[i] = OPTION_ROWS[i].default_value;
}

int option_find(const char* name) {
    for (int i = 0; i < OPTION_COUNT; ++i)
        if (equal_ignoring_case(OPTION_ROWS[i].name, name)) return i;
    return -1;
}

const char* option_get(const EngineOptions& options, const char* name) {
    const int row = option_find(name);
    if (row < 0) exit_fatal("option_get(): error in option \"%s\"\n", name);
    return options.values[row].c_str();
}

int option_int(const EngineOptions& options, const char* name) { return parse_int(option_get(options, name)); }

int option_spin(const EngineOptions& options, const char* name) {
    const int row = option_find(name);
    int low = INT_MIN;
    int high = INT_MAX;
    if (row >= 0) std::sscanf(OPTION_ROWS[row].extra, "min %d max %d", &low, &high);
    return std::clamp(option_int(options, name), low, high);
}

bool option_bool(const EngineOptions& options, const char* name) {
    const char* value = option_get(options, name);
    return equal_ignoring_case(value, "true") || equal_ignoring_case(value, "yes") ||
           equal_ignoring_case(value, "1");
}

int uci_setoption(EngineOptions& options, char* line) {
    char* name = strstr(line, "name ");
    char* value = strstr(line, "value ");
    if (name != nullptr && value == nullptr) {
        // A button needs no value; "value" ending the line gives a string
        // option the empty value. Any other such line is ignored.
        const size_t length = strlen(line);
        char* tail = line + length - std::min(length, strlen(" value"));
        const bool bare_value = tail > name && strcmp(tail, " value") == 0;
        if (bare_value) *tail = '\0';
        const int row = option_find(name + strlen("name "));
        if (row < 0 || !(bare_value ? is_type(row, "string") : is_type(row, "button"))) return -1;
        if (bare_value) options.values[row].clear();
        return row;
    }
    if (name == nullptr || value == nullptr || name >= value) return -1;
    // The blank before "value " ends the name; blanks inside it belong to it.
    char* name_end = value - 1;
    *name_end = '\0';
    name += strlen("name ");
    value += strlen("value ");
    // In "name value 5" the name would begin past its own end: it is empty.
    if (name > name_end) name = name_end;
    const int row = option_find(name);
    if (row < 0) return -1;
    options.values[row] = is_type(row, "string") && strcmp(value, EMPTY_WORD) == 0 ? "" : value;
    return row;
}

void options_print(const EngineOptions& options) {
    for (int i = 0; i < OPTION_COUNT; ++i) {
        const OptionRow& row = OPTION_ROWS[i];
        const char* value = options.values[i].c_str();
        if (value[0] == '\0' && is_type(i, "string")) value = EMPTY_WORD;
        if (is_type(i, "button"))
            uci_write("option name %s type button", row.name);
        else if (row.extra[0] != '\0')
            uci_write("option name %s type %s default %s %s", row.name, row.type, value, row.extra);
        else
            uci_write("option name %s type %s default %s", row.name, row.type, value);
    }
}
