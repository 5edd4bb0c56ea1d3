// What the board says after a click whose saves failed, for tests of both
// builds: the box's text, and the count of failed saves read from stderr.
#pragma once

#include <regex>
#include <string>

// The box's text (UTF-8) for `failed` failed saves of `path`.
inline std::string SaveFailureText(const std::string& path, const std::string& reason, int failed) {
  std::string text = "表格没有保存到文件：\n" + path + "\n原因：" + reason;
  if (failed > 1) text += "\n（这次点击有 " + std::to_string(failed) + " 次保存失败）";
  return text;
}

// The count in the stderr line "(N of the click's saves failed)", or 0.
inline int FailedSaveCount(const std::string& said) {
  std::smatch match;
  return std::regex_search(said, match, std::regex("\\((\\d+) of the click's saves failed\\)"))
             ? std::stoi(match[1].str())
             : 0;
}
