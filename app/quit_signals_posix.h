// SIGTERM, SIGINT and SIGHUP end the Linux board as closing its window does:
// a fetch's wait ends, the click's queued saves are written, exit status 0.
#pragma once

// Call once the application object exists; the signals are then handled by
// closing every window from the event loop, as soon as it runs again.
void CloseWindowsOnQuitSignals();
