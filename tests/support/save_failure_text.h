// What the board says after a click whose saves failed, for tests of both
// builds: the box's text, and the count of failed saves read from stderr.
#pragma once

#include <regex>
#include <string>

// The box's text (UTF-8) for `failed` failed saves of `path`: the trader's
// `words` first, the system's `reason` after them.
inline std::string SaveFailureText(const std::string& path, const std::string& words, const std::string& reason,
                                   int failed) {
  std::string text = "表格没有保存到文件：\n" + path + "\n原因：" + words + "（" + reason + "）";
  if (failed > 1) text += "\n（这次点击有 " + std::to_string(failed) + " 次保存失败）";
  return text;
}

// The box's part (UTF-8) for a dated copy of the table file at `path` that could not be kept.
inline std::string CopyFailureText(const std::string& path, const std::string& words, const std::string& reason) {
  return "表格文件原来的内容没有留下备份：\n" + path + "\n原因：" + words + "（" + reason + "）";
}

// The count in the stderr line "(N of the click's saves failed)", or 0.
inline int FailedSaveCount(const std::string& said) {
  std::smatch match;
  return std::regex_search(said, match, std::regex("\\((\\d+) of the click's saves failed\\)"))
             ? std::stoi(match[1].str())
             : 0;
}
