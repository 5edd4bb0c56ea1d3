// program-folder-probe: enters its program folder, prints it (UTF-8) on a line
// and whether a file could be saved beside it under the table file's name.
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/encoding.h"
#include "platform/program_folder.h"

int main() {
  bool entered = EnterProgramFolder().ok();
  Text table = ProgramFolder() + "\\" + Gbk("涨停原因.txt");
  const bool saved = static_cast<bool>(ReplaceFileAtomically(GbkToUtf8(table), "table"));
  std::printf("%s\n%s %s\n", GbkToUtf8(ProgramFolder()).c_str(), entered ? "entered" : "not-entered",
              saved ? "saved" : "not-saved");
  return 0;
}
