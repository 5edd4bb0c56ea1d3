// The main of a script benchmark (bench/script_bench_main.h) on Linux: a Qt
// application and the project's script component.
#include <QCoreApplication>

#include "bench/script_bench_main.h"
#include "script/strict_json_reader.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  com::RegisterScriptControl(StrictJsonReader());
  return RunBench();
}
