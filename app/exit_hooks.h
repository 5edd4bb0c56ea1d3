// Functions run once at shutdown, in the order they were registered.
#pragma once

using ExitHook = void (*)();

// Appends a hook; one already in the list is not added again.
void RegisterExitHook(ExitHook hook);
// Runs every hook in registration order and empties the list.
void RunExitHooks();
