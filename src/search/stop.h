// When a search ends: the stop rules over the limits (search/limits.h) and
// the root's flags, and the periodic check every node counts down to.
#pragma once

#include "search/worker.h"

// The check made every check_period nodes: statistics, waiting commands,
// hard limits. Sets `aborted` when the search must end; before the first
// iteration is complete, only once a root move has a value and only for a
// stop, the ceiling or the node cap.
void search_poll(SearchWorker& worker);
// The stop rules, inside an iteration (its number given) or once one is
// done: they set the root's stop_soon; true when the search ends now.
bool search_stop_rules(SearchWorker& worker, int iteration, bool iteration_done);
// Node accounting at the entry of every node below the root; true when the
// search must end, and the node then returns at once.
inline bool search_count_node(SearchWorker& worker, int height) {
    ++worker.nodes;
    if (height > worker.max_height) worker.max_height = height;
    if (--worker.nodes_to_check <= 0) {
        worker.nodes_to_check += worker.check_period;
        search_poll(worker);
        return worker.aborted;
    }
    return false;
}
