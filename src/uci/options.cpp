#include "uci/options.h"

#include <algorithm>
#include <cctype>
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

// The text as the engine reads it, into the row's field of the settings.
void option_apply(int row_index, const std::string& text, EngineSettings& settings) {
    const OptionRow& row = OPTION_ROWS[row_index];
    if (row.number != nullptr) settings.*row.number = std::clamp(parse_int(text.c_str()), row.min, row.max);
    if (row.check != nullptr)
        settings.*row.check = equal_ignoring_case(text.c_str(), "true") || equal_ignoring_case(text.c_str(), "yes") ||
                              equal_ignoring_case(text.c_str(), "1");
    if (row.text != nullptr) settings.*row.text = text;
}

}  // namespace

void options_load_defaults(EngineOptions& options, EngineSettings& settings) {
    for (int i = 0; i < OPTION_COUNT; ++i) {
        options.values[i] = OPTION_ROWS[i].default_value;
        option_apply(i, options.values[i], settings);
    }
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

int uci_setoption(EngineOptions& options, EngineSettings& settings, char* line) {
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
        if (bare_value) {
            options.values[row].clear();
            option_apply(row, options.values[row], settings);
        }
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
    option_apply(row, options.values[row], settings);
    return row;
}

void options_print(const EngineOptions& options) {
    for (int i = 0; i < OPTION_COUNT; ++i) {
        const OptionRow& row = OPTION_ROWS[i];
        const char* value = options.values[i].c_str();
        if (value[0] == '\0' && is_type(i, "string")) value = EMPTY_WORD;
        if (is_type(i, "button"))
            uci_write("option name %s type button", row.name);
        else if (row.number != nullptr)
            uci_write("option name %s type %s default %s min %d max %d", row.name, row.type, value, row.min, row.max);
        else
            uci_write("option name %s type %s default %s", row.name, row.type, value);
    }
}
