// Test helper: records and answers the message boxes of a program under test.
//
//   BoxHelper.exe OUTFILE TIMEOUT_MS COUNT [BUTTON] [--stop=FILE] [--exe=NAME] [--close=CLASS]
//
// Started in the background in the same Wine prefix before the program, it polls the
// top-level windows for visible message boxes (dialog class "#32770" with the text control
// 0xFFFF; other dialogs are ignored), appends "caption=...\ntext=...\n" in UTF-8 to OUTFILE
// for each (the file is emptied first and each record is written before the box is
// answered), then presses BUTTON: "default" (the box's default button, the default),
// "ok", "cancel", "abort", "retry", "ignore", "yes", "no", a numeric control id, or "none"
// (leave the box open). It ends after COUNT boxes, after TIMEOUT_MS, or as soon as the file
// given by --stop exists. --exe takes only boxes of processes whose executable has that
// file name (case-insensitive, A-Z only), so other programs' boxes are left alone.
// --close: once COUNT boxes were answered, it waits for a visible top-level window of that
// window class (of the --exe process), posts WM_CLOSE to it and appends "closed=CLASS\n".
// Exit code: 0 when COUNT boxes were answered (and the window closed), 1 when not, 2 on
// bad arguments.
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <wchar.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::wstring g_Exe;  // the --exe filter, empty for none

bool EqualsAZ(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x = wchar_t(x + 32);
    if (y >= L'A' && y <= L'Z') y = wchar_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool FromWantedProcess(HWND h) {
  if (g_Exe.empty()) return true;
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  wchar_t path[MAX_PATH * 4];
  DWORD size = MAX_PATH * 4;
  bool named = QueryFullProcessImageNameW(process, 0, path, &size) != FALSE;
  CloseHandle(process);
  if (!named) return false;
  std::wstring full(path, size);
  size_t slash = full.find_last_of(L"\\/");
  return EqualsAZ(slash == std::wstring::npos ? full : full.substr(slash + 1), g_Exe);
}

BOOL CALLBACK CollectBoxes(HWND h, LPARAM param) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(h) && GetDlgItem(h, 0xFFFF) != nullptr &&
      FromWantedProcess(h))
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(h);
  return TRUE;
}

struct WindowSearch {
  const std::wstring* windowClass;
  HWND found;
};

BOOL CALLBACK FindClassWindow(HWND h, LPARAM param) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
  wchar_t cls[256] = {};
  GetClassNameW(h, cls, 256);
  if (EqualsAZ(cls, *search->windowClass) && IsWindowVisible(h) && FromWantedProcess(h)) {
    search->found = h;
    return FALSE;
  }
  return TRUE;
}

std::wstring ControlText(HWND h) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
    return std::wstring();
  std::vector<wchar_t> buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                           SMTO_ABORTIFHUNG, 2000, &copied))
    return std::wstring();
  return std::wstring(buffer.data(), copied < length ? copied : length);
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], size, nullptr, nullptr);
  return out;
}

bool Append(const std::wstring& file, const std::string& bytes) {
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok =
      WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(h);
  return ok;
}

// -1: leave the box open; 0: its default button; otherwise the control id.
int ButtonId(const std::wstring& name) {
  static const struct {
    const wchar_t* name;
    int id;
  } kNames[] = {{L"default", 0},       {L"none", -1},       {L"ok", IDOK},
                {L"cancel", IDCANCEL}, {L"abort", IDABORT}, {L"retry", IDRETRY},
                {L"ignore", IDIGNORE}, {L"yes", IDYES},     {L"no", IDNO}};
  for (const auto& n : kNames)
    if (EqualsAZ(name, n.name)) return n.id;
  wchar_t* end = nullptr;
  long id = wcstol(name.c_str(), &end, 10);
  return (end && *end == L'\0' && id > 0 && id < 0x10000) ? int(id) : -2;
}

void Press(HWND box, int id) {
  if (id == 0) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(box, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) &&
        HIWORD(answer) == DC_HASDEFID && GetDlgItem(box, LOWORD(answer)))
      id = LOWORD(answer);
    else id = IDOK;
  }
  HWND button = GetDlgItem(box, id);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> positional;
  std::wstring stopFile;
  std::wstring closeClass;  // empty: close no window
  for (int i = 1; argv && i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg.compare(0, 7, L"--stop=") == 0) stopFile = arg.substr(7);
    else if (arg.compare(0, 6, L"--exe=") == 0) g_Exe = arg.substr(6);
    else if (arg.compare(0, 8, L"--close=") == 0) closeClass = arg.substr(8);
    else positional.push_back(arg);
  }
  if (argv) LocalFree(argv);
  if (positional.size() < 3 || positional.size() > 4) {
    fprintf(stderr,
            "usage: BoxHelper OUTFILE TIMEOUT_MS COUNT [BUTTON] [--stop=FILE] [--exe=NAME]"
            " [--close=CLASS]\n");
    return 2;
  }
  const std::wstring outFile = positional[0];
  const ULONGLONG timeout = wcstoul(positional[1].c_str(), nullptr, 10);
  const long count = wcstol(positional[2].c_str(), nullptr, 10);
  const int button = ButtonId(positional.size() > 3 ? positional[3] : L"default");
  if (button == -2 || count < 0) {
    fprintf(stderr, "BoxHelper: bad count or button\n");
    return 2;
  }
  HANDLE created = CreateFileW(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "BoxHelper: cannot write the output file\n");
    return 2;
  }
  CloseHandle(created);

  const ULONGLONG deadline = GetTickCount64() + timeout;
  std::set<HWND> handled;
  long answered = 0;
  while (answered < count) {
    if (!stopFile.empty() && GetFileAttributesW(stopFile.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    if (GetTickCount64() > deadline) break;
    std::vector<HWND> boxes;
    EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&boxes));
    for (HWND box : boxes) {
      if (answered >= count || handled.count(box)) continue;
      handled.insert(box);
      int length = GetWindowTextLengthW(box);
      std::vector<wchar_t> caption(length + 1, L'\0');
      GetWindowTextW(box, caption.data(), length + 1);
      std::string record = "caption=" + Utf8(caption.data()) +
                           "\ntext=" + Utf8(ControlText(GetDlgItem(box, 0xFFFF))) + "\n";
      if (!Append(outFile, record)) return 2;
      if (button != -1) Press(box, button);
      ++answered;
    }
    Sleep(20);
  }
  if (answered != count) return 1;
  if (closeClass.empty()) return 0;
  for (;;) {
    if (!stopFile.empty() && GetFileAttributesW(stopFile.c_str()) != INVALID_FILE_ATTRIBUTES)
      return 1;
    if (GetTickCount64() > deadline) return 1;
    WindowSearch search = {&closeClass, nullptr};
    EnumWindows(FindClassWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      if (!Append(outFile, "closed=" + Utf8(closeClass) + "\n")) return 2;
      PostMessageW(search.found, WM_CLOSE, 0, 0);
      return 0;
    }
    Sleep(20);
  }
}
