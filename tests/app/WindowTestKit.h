// What the tests of the program's windows share: a settings entry that records what the
// windows store, a message-box fake that answers from a list, a script of steps that a
// thread timer runs while a modal dialog (or a nested one) waits, and a temporary program
// folder with a help file so help topics reach the viewer fake.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ShellFakes.h"
#include "app/App.h"
#include "app/ShellSettings.h"
#include "app/StartUp.h"
#include "dialogs/DialogWindow.h"
#include "foundation/CaseFold.h"
#include "tests/dialogs/MessageQueue.h"

namespace window_test {

// A language module as the fake knows it: its code and its names of languages.
struct FakeModule {
  std::wstring code;
  std::map<std::wstring, std::wstring> names;
};

// The per-user settings and the language modules in memory. Modules keep their order;
// names and display names follow the language modules' rules.
class CFakeShellSettings : public IShellSettings {
public:
  CFakeShellSettings() {
    for (CWindowRect& rect : rects) rect = CWindowRect(kNoStoredPosition, kNoStoredPosition, 0, 0);
  }
  virtual ~CFakeShellSettings() {}

  POINT GetDialogPosition(int slot) override { return POINT{rects[slot].x, rects[slot].y}; }
  void SetDialogPosition(int slot, POINT position) override {
    rects[slot].x = position.x;
    rects[slot].y = position.y;
    ++positionStores[slot];
  }
  CWindowRect GetDialogRect(int slot) override { return rects[slot]; }
  void SetDialogRect(int slot, const CWindowRect& rect) override {
    rects[slot] = rect;
    ++positionStores[slot];
  }
  std::wstring GetLanguage() override { return language; }
  void SetLanguage(const std::wstring& code) override {
    language = code;
    storedLanguages.push_back(code);
  }
  bool Save() override {
    ++saveCalls;
    if (saveAnswers.empty()) return true;
    bool answer = saveAnswers.front();
    saveAnswers.pop_front();
    if (!answer) SetLastError(saveError);
    return answer;
  }

  const CLanguageModule* FindModule(const std::wstring& code) override {
    std::wstring upper = ToUpperCopy(code);
    for (const FakeModule& module : modules)
      if (module.code == upper) return Key(module);
    return nullptr;
  }
  LanguageModulesByName GetModulesByName(const std::wstring& language) override {
    LanguageModulesByName byName;
    for (const FakeModule& module : modules)
      byName.insert({GetDisplayName(Key(module), language, false), Key(module)});
    return byName;
  }
  std::wstring GetDisplayName(const CLanguageModule* key, const std::wstring& language,
                              bool withOwnName) override {
    const FakeModule& module = *reinterpret_cast<const FakeModule*>(key);
    std::wstring name = Lookup(module, ToUpperCopy(language));
    std::wstring upper = ToUpperCopy(language);
    if (withOwnName && module.code != upper) {
      std::wstring own = Lookup(module, module.code);
      if (!own.empty()) name = name.empty() ? own : name + L" (" + own + L")";
    }
    return name.empty() ? L"<unknown>" : name;
  }
  std::wstring GetModuleCode(const CLanguageModule* key) override {
    return reinterpret_cast<const FakeModule*>(key)->code;
  }

  static const CLanguageModule* Key(const FakeModule& module) {
    return reinterpret_cast<const CLanguageModule*>(&module);
  }

  CWindowRect rects[3];
  int positionStores[3] = {0, 0, 0};
  std::wstring language;
  std::vector<std::wstring> storedLanguages;
  std::deque<bool> saveAnswers;  // answers of Save in turn; true once they run out
  DWORD saveError = ERROR_ACCESS_DENIED;
  int saveCalls = 0;
  std::deque<FakeModule> modules;  // a deque keeps the records where they are

private:
  static std::wstring Lookup(const FakeModule& module, const std::wstring& code) {
    auto it = module.names.find(code);
    return it == module.names.end() ? std::wstring() : it->second;
  }
};

// Message boxes recorded like ShellFakes does, answered from a list (IDOK once it is empty).
struct AnsweringBoxes {
  static std::deque<int>& Answers() {
    static std::deque<int> a;
    return a;
  }
  static int WINAPI Fake(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    ShellFakes::MessageBoxFake(owner, text, caption, type);
    if (Answers().empty()) return IDOK;
    int answer = Answers().front();
    Answers().pop_front();
    return answer;
  }
  static void Install(const std::vector<int>& answers) {
    Answers().assign(answers.begin(), answers.end());
    SetMessageBoxFunction(Fake);
  }
};

// Steps run one per timer tick on the test thread, by whatever message loop runs then (a
// modal dialog's own loop included). A wait step is tried at every tick until it answers
// true; an action step runs once and may itself block in a modal loop, where the next
// steps go on. When the steps do not finish within the time limit, every dialog of the
// thread still open (the main window included) is sent WM_CLOSE, so no test is left
// waiting.
class CScript {
public:
  CScript() { s_pCurrent = this; }
  virtual ~CScript() {
    Stop();
    s_pCurrent = nullptr;
  }

  CScript& Wait(std::function<bool()> condition) {
    m_Steps.push_back({true, condition});
    return *this;
  }
  CScript& Do(std::function<void()> action) {
    m_Steps.push_back({false, [action]() {
                         action();
                         return true;
                       }});
    return *this;
  }
  // Waits for a top-level dialog of this thread with the caption; remembers it in *found.
  CScript& WaitForDialog(const wchar_t* caption, HWND* found) {
    std::wstring title = caption;
    return Wait([title, found]() {
      HWND h = FindDialog(title);
      if (found) *found = h;
      return h != nullptr;
    });
  }

  void Start() {
    m_Next = 0;
    m_Ticks = 0;
    m_TimedOut = false;
    m_Timer = SetTimer(nullptr, 0, kTickMilliseconds, Tick);
  }
  void Stop() {
    if (m_Timer) KillTimer(nullptr, m_Timer);
    m_Timer = 0;
  }
  bool Finished() const { return m_Next >= m_Steps.size(); }
  bool TimedOut() const { return m_TimedOut; }

  static HWND FindDialog(const std::wstring& caption) {
    struct Search {
      std::wstring caption;
      HWND found;
    } search = {caption, nullptr};
    // A named callback: only a function declared CALLBACK has the calling convention that
    // the 32-bit system expects.
    struct Enum {
      static BOOL CALLBACK Proc(HWND h, LPARAM p) {
        Search* s = reinterpret_cast<Search*>(p);
        wchar_t text[256] = {};
        GetWindowTextW(h, text, 256);
        if (s->caption == text) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      }
    };
    EnumThreadWindows(GetCurrentThreadId(), Enum::Proc, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

private:
  struct Step {
    bool wait;
    std::function<bool()> run;
  };
  static const UINT kTickMilliseconds = 20;
  static const int kTickLimit = 500;  // 10 seconds

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    CScript* script = s_pCurrent;
    if (!script || script->m_Closing) return;
    if (++script->m_Ticks > kTickLimit) {
      script->CloseEverything();
      return;
    }
    if (script->Finished()) return;
    Step& step = script->m_Steps[script->m_Next];
    if (step.wait) {
      if (step.run()) ++script->m_Next;
      return;
    }
    ++script->m_Next;  // before it runs: it may block while later steps run
    step.run();
  }

  void CloseEverything() {
    m_TimedOut = true;
    m_Closing = true;
    Stop();
    EnumThreadWindows(GetCurrentThreadId(), CloseOne, 0);
    m_Closing = false;
  }

  static BOOL CALLBACK CloseOne(HWND h, LPARAM) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    if (wcscmp(cls, L"#32770") == 0 || EqualsFoldedAZ(cls, wcslen(cls), L"QuorvelMain", 11))
      PostMessageW(h, WM_CLOSE, 0, 0);
    return TRUE;
  }

  static CScript* s_pCurrent;
  std::vector<Step> m_Steps;
  size_t m_Next = 0;
  int m_Ticks = 0;
  bool m_TimedOut = false;
  bool m_Closing = false;
  UINT_PTR m_Timer = 0;
};

inline CScript* CScript::s_pCurrent = nullptr;

// A modal dialog of the program's templates, as the main window opens them.
inline CDialogWindowParams ModalParams(UINT dialogId, HWND parent = nullptr) {
  CDialogWindowParams params;
  params.dialogId = dialogId;
  params.modal = true;
  params.parent = parent;
  params.module = GetModuleHandleW(nullptr);
  params.fallbackModule = GetModuleHandleW(nullptr);
  return params;
}

using message_queue_test::DrainMessages;
using message_queue_test::TakeQuitMessage;

// The program's path that the test's CApp reads.
inline std::wstring& ProgramPathForTests() {
  static std::wstring path;
  return path;
}

inline DWORD WINAPI ProgramPathFake(HMODULE, LPWSTR buffer, DWORD size) {
  const std::wstring& path = ProgramPathForTests();
  if (path.size() + 1 > size) return 0;
  wcscpy(buffer, path.c_str());
  return DWORD(path.size());
}

// The common set-up of the window tests: the fakes, the resource module on the test
// program, a program folder whose Help folder holds a help file, and g_App on it.
class CWindowTest {
public:
  void SetUpWindows() {
    ShellFakes::Install();
    SetShellSettings(&settings);
    g_ResourceModule.SetModule(GetModuleHandleW(nullptr));
    g_ResourceModule.SetFallbackModule(GetModuleHandleW(nullptr));
    SetCurrentResourceModule(&g_ResourceModule);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"quorvel-window-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\Help").c_str(), nullptr);
    helpFile = folder + L"\\Help\\Quorvel_EN.chm";
    HANDLE h = CreateFileW(helpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    ProgramPathForTests() = folder + L"\\Quorvel.exe";
    SetModuleFileNameFunction(ProgramPathFake);
    app = new CApp(nullptr);
    g_App = app;
  }
  void TearDownWindows() {
    g_App = nullptr;
    delete app;
    app = nullptr;
    SetModuleFileNameFunction(nullptr);
    DeleteFileW(helpFile.c_str());
    RemoveDirectoryW((folder + L"\\Help").c_str());
    RemoveDirectoryW(folder.c_str());
    SetShellSettings(nullptr);
    RestoreShellCalls();
    DrainMessages();
    TakeQuitMessage();
  }
  // The viewer's address of a topic page of the test's help file.
  std::wstring TopicAddress(const wchar_t* topic) const { return helpFile + L"::/" + topic; }

  CFakeShellSettings settings;
  std::wstring folder, helpFile;
  CApp* app = nullptr;
};

// The window's rectangle in screen coordinates.
inline RECT WindowRect(HWND h) {
  RECT r = {0, 0, 0, 0};
  GetWindowRect(h, &r);
  return r;
}

// A control's rectangle in its dialog's client coordinates.
inline RECT ChildRect(HWND dialog, int id) {
  RECT r = WindowRect(GetDlgItem(dialog, id));
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline std::wstring WindowText(HWND h) {
  wchar_t text[1024] = {};
  GetWindowTextW(h, text, 1024);
  return text;
}

}  // namespace window_test
