// The click-after-reply benchmark's main on Linux, where the script engine needs a Qt application.
#include <QCoreApplication>

#include "bench/click_after_reply_bench.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return RunClickAfterReplyBench(argc, argv);
}
