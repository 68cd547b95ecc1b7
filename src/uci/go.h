// The "go" command: its words read into the request of a search (the
// limits are built from it by the search layer, search/limits.h).
#pragma once

#include "search/engine.h"

// Reads the keywords of a whole "go " line; a keyword missing its argument
// is fatal ("parse_go(): missing argument").
void go_read(const char* line, SearchRequest& request);
