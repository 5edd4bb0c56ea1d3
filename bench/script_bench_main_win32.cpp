// The main of a script benchmark (bench/script_bench_main.h) on Windows: the
// system's script control under both of the program's ProgIDs.
#include "bench/script_bench_main.h"
#include "script/strict_json_reader.h"

int main() {
  com::RegisterScriptControl(StrictJsonReader());
  return RunBench();
}
