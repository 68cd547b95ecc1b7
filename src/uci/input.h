// Non-blocking test for a command waiting on standard input.
#pragma once

// True when a command can be read from standard input without waiting long;
// a closed pipe counts, so the read that follows meets the end of input.
// Never blocks.
bool input_waiting();
