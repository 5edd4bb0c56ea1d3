// The click-after-reply benchmark's main on Windows.
#include "bench/click_after_reply_bench.h"

int main(int argc, char** argv) { return RunClickAfterReplyBench(argc, argv); }
