// The main of a benchmark that needs the script component: the platform's
// set-up, then RunBench, whose result is the exit status.
#pragma once

int RunBench();
