#include <cstring>

#include "cli/cli.h"

namespace {

// Appends as much of the word as leaves room for the terminator; false
// when some of it did not fit.
bool append(char* out, int& length, int size, const char* word) {
    const int part = static_cast<int>(strlen(word));
    const int room = size - 1 - length;
    const int taken = part < room ? part : room;
    memcpy(out + length, word, static_cast<size_t>(taken));
    length += taken;
    out[length] = '\0';
    return taken == part;
}

}  // namespace

bool cli_join_arguments(int argc, char** argv, int first, char* out, int size) {
    int length = 0;
    out[0] = '\0';
    for (int i = first; i < argc; ++i) {
        if (i > first && !append(out, length, size, " ")) return false;
        if (!append(out, length, size, argv[i])) return false;
    }
    return true;
}
