// ChineseGuiFont (platform/win32/chinese_font_win32.h): a GB2312 font of the GUI font's size.
#include "platform/win32/chinese_font_win32.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Chinese faces in the order of preference, English and Chinese names: the
// ones of Windows, then the free ones of Linux distributions (under Wine).
constexpr const wchar_t* kPreferredFaces[] = {L"Microsoft YaHei",
                                              L"微软雅黑",
                                              L"SimSun",
                                              L"宋体",
                                              L"NSimSun",
                                              L"新宋体",
                                              L"SimHei",
                                              L"黑体",
                                              L"DengXian",
                                              L"等线",
                                              L"WenQuanYi Micro Hei",
                                              L"文泉驿微米黑",
                                              L"Noto Sans CJK SC",
                                              L"Noto Sans SC",
                                              L"Source Han Sans SC"};

// Asked for when no installed face claims the character set: the one every
// Chinese-capable Windows has, so that substitution or font linking applies.
constexpr const wchar_t kFallbackFace[] = L"SimSun";

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
  if (font->lfFaceName[0] != L'@') {  // '@' names the vertical form of a face
    reinterpret_cast<std::vector<std::wstring>*>(faces)->push_back(font->lfFaceName);
  }
  return 1;
}

std::wstring ChineseFace() {
  LOGFONTW query{};
  query.lfCharSet = GB2312_CHARSET;
  std::vector<std::wstring> faces;
  if (HDC screen = GetDC(nullptr)) {
    EnumFontFamiliesExW(screen, &query, &CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    ReleaseDC(nullptr, screen);
  }
  for (const wchar_t* preferred : kPreferredFaces) {
    if (std::find(faces.begin(), faces.end(), preferred) != faces.end()) return preferred;
  }
  return faces.empty() ? kFallbackFace : faces.front();
}

HFONT MakeChineseGuiFont() {
  HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW font{};
  if (!GetObjectW(gui, sizeof font, &font) || font.lfCharSet == GB2312_CHARSET) return gui;
  font.lfCharSet = GB2312_CHARSET;
  const std::wstring face = ChineseFace();
  wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  font.lfFaceName[LF_FACESIZE - 1] = L'\0';
  HFONT made = CreateFontIndirectW(&font);
  return made ? made : gui;
}

}  // namespace

HFONT ChineseGuiFont() {
  static const HFONT font = MakeChineseGuiFont();
  return font;
}
