// The click-after-reply benchmark, run by each build's own main.
#pragma once

int RunClickAfterReplyBench(int argc, char** argv);
