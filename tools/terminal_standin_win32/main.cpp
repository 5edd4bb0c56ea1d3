// terminal-standin-win32.exe: Win32 windows that the board takes for the
// trading terminal, for tests under Wine. Options: --title T, --class C (UTF-8
// on Wine's command line), --windows N. Prints "ready ACP" (Wine's ANSI code
// page) once its windows are up, then for every "Stock" message a line
// "CODE WINDOW LAST": the code, which of its windows (1..N) received it, and
// which of them EnumWindows visits last at that moment.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

UINT stock_message = 0;
std::vector<HWND> windows;
std::wstring last_code = L"-";

void PrintLine(const std::string& line) {
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

size_t NumberOf(HWND window) {
  for (size_t i = 0; i < windows.size(); ++i) {
    if (windows[i] == window) return i + 1;
  }
  return 0;
}

BOOL CALLBACK NoteIfOurs(HWND window, LPARAM last) {
  if (size_t number = NumberOf(window)) *reinterpret_cast<size_t*>(last) = number;
  return TRUE;
}

size_t LastListed() {
  size_t last = 0;
  EnumWindows(&NoteIfOurs, reinterpret_cast<LPARAM>(&last));
  return last;
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  std::wstring text = L"\u6700\u8FD1\u6536\u5230\u7684\u4EE3\u7801\uFF1A" + last_code;  // 最近收到的代码：
  RECT area;
  GetClientRect(window, &area);
  DrawTextW(dc, text.c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == stock_message && stock_message != 0) {
    int32_t code = static_cast<int32_t>(wparam);
    PrintLine(std::to_string(code) + " " + std::to_string(NumberOf(window)) + " " + std::to_string(LastListed()));
    last_code = std::to_wstring(code);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  }
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring title = L"\u901A\u8FBE\u4FE1 \u7EC8\u7AEF\u66FF\u8EAB";  // 通达信 终端替身
  std::wstring window_class = L"TdxW_MainFrame_Class";
  int count = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::wstring option = argv[i];
    if (option == L"--title") {
      title = argv[i + 1];
    } else if (option == L"--class") {
      window_class = argv[i + 1];
    } else if (option == L"--windows") {
      count = _wtoi(argv[i + 1]);
    }
  }
  if (count < 1) count = 1;

  stock_message = RegisterWindowMessageA("Stock");
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = &WindowProcedure;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  cls.lpszClassName = window_class.c_str();
  if (!RegisterClassExW(&cls)) return 1;
  for (int i = 0; i < count; ++i) {
    HWND window = CreateWindowExW(0, window_class.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 60 + 40 * i, 60 + 40 * i,
                                  320, 140, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    windows.push_back(window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
  }
  PrintLine("ready " + std::to_string(GetACP()));

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
