// The settings dialog, made from its real templates and run modally: the language list,
// what OK, Apply and Cancel store, the restart notice, its position and its layout.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowTestKit.h"
#include "app/SettingsDlg.h"
#include "foundation/Text.h"
#include "resources/ResourceIds.h"

namespace {

using namespace window_test;

// Each test plays the user in a lambda given to Run, while the dialog's modal call is still
// running. What has to be checked is copied into the test's locals there, because the windows are
// gone when Run returns; handles are afterwards only compared or passed to IsWindow.
class SettingsDialogTest : public ::testing::Test, public CWindowTest {
protected:
  void SetUp() override {
    SetUpWindows();
    // Each module has its own code and then its language's name in several languages: {L"NL",
    // L"Engels"} under EN is what a Dutch reader calls English. The German module deliberately
    // lacks Dutch and French names, which the list test relies on.
    settings.modules = {
        {L"EN", {{L"EN", L"English"}, {L"NL", L"Engels"}, {L"FR", L"Anglais"}}},
        {L"NL", {{L"EN", L"Dutch"}, {L"NL", L"Nederlands"}, {L"FR", L"N\u00E9erlandais"}}},
        {L"DE", {{L"DE", L"Deutsch"}, {L"EN", L"German"}}},
    };
    settings.language = L"EN";
    // A stock icon is shared by the system and must not be destroyed, so TearDown has nothing to
    // release.
    m_hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  }
  void TearDown() override { TearDownWindows(); }

  // Runs the dialog modally; body gets it once it is shown and must end it.
  void Run(std::function<void(HWND, CSettingsDlg&)> body) {
    CSettingsDlg dialog(m_hIcon);
    HWND window = nullptr;
    CScript script;
    // The waiting step fills window before body runs. Capturing by reference is fine because the
    // script is used only within this call.
    script.WaitForDialog(L"Quorvel - Settings", &window).Do([&]() { body(window, dialog); });
    // The script has to be started first: Create is modal and returns only after the dialog has
    // been closed, which is the script's job.
    script.Start();
    dialog.Create(ModalParams(IDD_SETTINGS));
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.TimedOut()) << "the dialog had to be closed by the safety net";
  }

  // Gives the texts in the order shown, so comparisons also check the sorting. CB_GETLBTEXT is not
  // told the buffer's size, so entries must stay shorter than 128 characters.
  static std::vector<std::wstring> Entries(HWND list) {
    std::vector<std::wstring> texts;
    LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t text[128] = {};
      SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      texts.push_back(text);
    }
    return texts;
  }
  // Gives CB_ERR (-1) when nothing is selected.
  static LRESULT Selected(HWND list) { return SendMessageW(list, CB_GETCURSEL, 0, 0); }

  // Picks an entry as the user does: the list's selection change reaches the dialog
  // through its page.
  static void Pick(HWND list, const std::wstring& text) {
    // A start index of -1 searches the whole list. The match covers the full text but ignores
    // case.
    LRESULT index = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_NE(index, CB_ERR) << "no entry " << std::string(text.begin(), text.end());
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the parent, so without this message the dialog would not learn
    // of the new choice. It goes to the list's parent, the page, as a real notification would.
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_LANGUAGE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }
  // Sends the click's command straight to the dialog. The focus does not move to the button, and a
  // disabled button would not stop the message.
  static void Press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static bool ApplyEnabled(HWND dialog) {
    return IsWindowEnabled(GetDlgItem(dialog, IDC_SETTINGS_APPLY)) != FALSE;
  }
  // The owner is only compared as a value, so this also works after the dialog has been destroyed.
  void ExpectOneNotice(HWND owner) {
    ASSERT_EQ(ShellFakes::Boxes().size(), 1u);
    const ShownBox& box = ShellFakes::Boxes()[0];
    EXPECT_EQ(box.owner, owner);
    EXPECT_EQ(box.text,
              L"You have to restart Quorvel for the new language setting to take effect.");
    EXPECT_EQ(box.caption, L"Quorvel - Language changed");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  }

  HICON m_hIcon = nullptr;
};

TEST_F(SettingsDialogTest, ListsModulesByDisplayNameAndSelectsTheCurrentLanguage) {
  // An entry is the language's name in the current language, with its own name in brackets if that
  // differs. For EN, the NL module gives "Dutch (Nederlands)" and the EN module just "English", at
  // index 1 of the sorted list.
  struct Case {
    const wchar_t* language;
    std::vector<std::wstring> entries;
    LRESULT selected;
  } cases[] = {
      {L"EN", {L"Dutch (Nederlands)", L"English", L"German (Deutsch)"}, 1},
      // In Dutch; the module without a Dutch name shows its own; a lower-case code is found.
      {L"nl", {L"Deutsch", L"Engels (English)", L"Nederlands"}, 2},
      // No module for the stored code: nothing is current and the first entry is selected
      // ("<unknown>" sorts first: the German module has no French name and shows its own).
      {L"FR", {L"Deutsch", L"Anglais (English)", L"N\u00E9erlandais (Nederlands)"}, 0},
  };
  for (const Case& c : cases) {
    settings.language = c.language;
    std::vector<std::wstring> entries;
    // These start with values the checks below reject (-2 is neither an index nor CB_ERR), so a
    // body that did not run cannot pass.
    LRESULT selected = -2;
    bool applyEnabled = true;
    LRESULT icon = 0;
    std::wstring tabLabel;
    Run([&](HWND window, CSettingsDlg& dialog) {
      HWND list = dialog.GetLanguageList();
      ASSERT_NE(list, static_cast<HWND>(nullptr));
      entries = Entries(list);
      selected = Selected(list);
      applyEnabled = ApplyEnabled(window);
      icon = SendMessageW(window, WM_GETICON, ICON_BIG, 0);
      wchar_t label[64] = {};
      TCITEMW item = {};
      item.mask = TCIF_TEXT;
      item.pszText = label;
      // The tab control copies the label into the caller's buffer and needs its size in
      // characters.
      item.cchTextMax = 64;
      SendMessageW(GetDlgItem(window, IDC_SETTINGS_TAB), TCM_GETITEMW, 0,
                   reinterpret_cast<LPARAM>(&item));
      tabLabel = label;
      Press(window, IDCANCEL);
    });
    EXPECT_EQ(entries, c.entries) << c.language;
    EXPECT_EQ(selected, c.selected) << c.language;
    EXPECT_FALSE(applyEnabled);
    EXPECT_EQ(icon, reinterpret_cast<LRESULT>(m_hIcon));
    EXPECT_EQ(tabLabel, L"Language");
  }
  // All the runs above ended with Cancel, so none may have stored a language.
  EXPECT_TRUE(settings.storedLanguages.empty());
}

TEST_F(SettingsDialogTest, OkStoresTheChosenCodeAndShowsTheNoticeOnce) {
  HWND shown = nullptr;
  bool applyAfterPick = false;
  Run([&](HWND window, CSettingsDlg& dialog) {
    // Kept because the notice must be owned by the dialog, which no longer exists when the box is
    // checked.
    shown = window;
    Pick(dialog.GetLanguageList(), L"Dutch (Nederlands)");
    applyAfterPick = ApplyEnabled(window);
    Press(window, IDC_SETTINGS_OK);
  });
  EXPECT_TRUE(applyAfterPick);
  // The stored value is the module's code, not the text of the entry, and it is stored exactly
  // once.
  EXPECT_EQ(settings.storedLanguages, std::vector<std::wstring>{L"NL"});
  ExpectOneNotice(shown);
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_EQ(settings.positionStores[kSettingsDialogSlot], 1);
  EXPECT_EQ(settings.saveCalls, 0) << "the main window writes the file";
}

TEST_F(SettingsDialogTest, ApplyStoresAndStaysOpenThenOkStoresNothingMore) {
  HWND shown = nullptr;
  bool openAfterApply = false, applyAfterApply = true;
  size_t boxesAfterApply = 0;
  Run([&](HWND window, CSettingsDlg& dialog) {
    shown = window;
    Pick(dialog.GetLanguageList(), L"German (Deutsch)");
    Press(window, IDC_SETTINGS_APPLY);
    openAfterApply = IsWindow(window) != FALSE;
    applyAfterApply = ApplyEnabled(window);
    // Counted before OK is pressed: the notice belongs to Apply, and the check for a single box at
    // the end shows that OK adds no second one.
    boxesAfterApply = ShellFakes::Boxes().size();
    Press(window, IDC_SETTINGS_OK);
  });
  EXPECT_TRUE(openAfterApply);
  EXPECT_FALSE(applyAfterApply);
  EXPECT_EQ(boxesAfterApply, 1u);
  // One entry in the list means that OK found nothing new to store after Apply.
  EXPECT_EQ(settings.storedLanguages, std::vector<std::wstring>{L"DE"});
  ExpectOneNotice(shown);
}

TEST_F(SettingsDialogTest, ApplyHandsItsFocusToTheListBeforeItIsDisabled) {
  HWND focusBefore = nullptr, focusAfter = nullptr, list = nullptr, apply = nullptr;
  Run([&](HWND window, CSettingsDlg& dialog) {
    list = dialog.GetLanguageList();
    // A change has to be pending first, because Apply is disabled until then and a disabled button
    // cannot take the focus.
    Pick(list, L"German (Deutsch)");
    apply = GetDlgItem(window, IDC_SETTINGS_APPLY);
    // With TRUE as last argument the message takes a window handle and moves the focus the way the
    // dialog manager does, which also keeps the default button right.
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(apply), TRUE);
    focusBefore = GetFocus();
    Press(window, IDC_SETTINGS_APPLY);
    focusAfter = GetFocus();
    Press(window, IDCANCEL);
  });
  ASSERT_EQ(focusBefore, apply) << "the test could not give Apply the focus";
  // A disabled control that kept the focus would leave the dialog without keyboard input.
  EXPECT_EQ(focusAfter, list);
}

TEST_F(SettingsDialogTest, PickingTheStoredEntryAgainStoresItWithoutNotice) {
  settings.language = L"en";  // stored in another case: still no change of language
  Run([&](HWND window, CSettingsDlg& dialog) {
    Pick(dialog.GetLanguageList(), L"Dutch (Nederlands)");
    // Going away and back makes a real selection change that ends at the starting language. OK
    // then stores "EN" in the module's spelling, and since it differs from "en" only in case, no
    // notice appears.
    Pick(dialog.GetLanguageList(), L"English");
    Press(window, IDC_SETTINGS_OK);
  });
  EXPECT_EQ(settings.storedLanguages, std::vector<std::wstring>{L"EN"});
  EXPECT_TRUE(ShellFakes::Boxes().empty());
}

TEST_F(SettingsDialogTest, CancelAndTheCloseBoxStoreOnlyThePosition) {
  struct Case {
    const char* name;
    UINT msg;
    WPARAM wParam;
  } cases[] = {
      {"Cancel and Escape", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
      {"close box", WM_CLOSE, 0},
      {"system menu", WM_SYSCOMMAND, SC_CLOSE},
  };
  // The settings object lives through all three runs and its counter keeps growing, so the
  // expected number of position stores goes 1, 2, 3.
  int stores = 0;
  for (const Case& c : cases) {
    HWND shown = nullptr;
    Run([&](HWND window, CSettingsDlg& dialog) {
      shown = window;
      // Leaves an unsaved choice behind; without it, the check that no language was stored would
      // prove little.
      Pick(dialog.GetLanguageList(), L"Dutch (Nederlands)");
      SendMessageW(window, c.msg, c.wParam, 0);
    });
    EXPECT_FALSE(IsWindow(shown)) << c.name;
    EXPECT_EQ(settings.positionStores[kSettingsDialogSlot], ++stores) << c.name;
  }
  EXPECT_TRUE(settings.storedLanguages.empty());
  EXPECT_TRUE(ShellFakes::Boxes().empty());
}

TEST_F(SettingsDialogTest, PositionIsStoredAndRestoredClampedToTheWorkArea) {
  Run([&](HWND window, CSettingsDlg&) {
    // The two zeros for the size are ignored because of SWP_NOSIZE.
    SetWindowPos(window, nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Press(window, IDCANCEL);
  });
  EXPECT_EQ(settings.rects[kSettingsDialogSlot].x, 33);
  EXPECT_EQ(settings.rects[kSettingsDialogSlot].y, 44);

  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  struct Case {
    int x, y;
    LONG expectedX, expectedY;
  } cases[] = {{33, 44, 33, 44}, {100000, -100000, work.right - 64, 0}};
  // The first position fits and comes back unchanged. In the second, x = 100000 is pulled back to
  // 64 pixels before the work area's right edge, so part of the window can still be reached, and y
  // = -100000 becomes 0.
  for (const Case& c : cases) {
    settings.rects[kSettingsDialogSlot].x = c.x;
    settings.rects[kSettingsDialogSlot].y = c.y;
    RECT at = {};
    Run([&](HWND window, CSettingsDlg&) {
      // Read as soon as the dialog is shown, before closing it stores a position again.
      at = WindowRect(window);
      Press(window, IDCANCEL);
    });
    EXPECT_EQ(at.left, c.expectedX) << c.x;
    EXPECT_EQ(at.top, c.expectedY) << c.y;
  }
}

TEST_F(SettingsDialogTest, GrowsByWhatTheTabControlGrewToHoldThePage) {
  RECT tab = {}, ok = {}, cancel = {}, apply = {}, list = {}, client = {};
  // Dialog units have different horizontal and vertical scales, so after mapping, right holds the
  // horizontal margin in pixels and bottom the vertical one.
  RECT gap = {0, 0, 7, 7};  // the template's margins in dialog units
  RECT templateTab = {0, 0, 219, 40};
  Run([&](HWND window, CSettingsDlg& dialog) {
    tab = ChildRect(window, IDC_SETTINGS_TAB);
    ok = ChildRect(window, IDC_SETTINGS_OK);
    cancel = ChildRect(window, IDCANCEL);
    apply = ChildRect(window, IDC_SETTINGS_APPLY);
    list = WindowRect(dialog.GetLanguageList());
    // A RECT is passed as two points, turning screen coordinates into the dialog's client
    // coordinates so that the list can be compared with the tab.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&list), 2);
    GetClientRect(window, &client);
    MapDialogRect(window, &gap);
    MapDialogRect(window, &templateTab);
    Press(window, IDCANCEL);
  });
  // The page (225 x 37) is wider than the tab's display area (219 x 40 with its frame).
  EXPECT_GT(tab.right - tab.left, templateTab.right) << "the tab control grew";
  // Positions map from dialog units one by one, so edges may differ by a rounded pixel.
  EXPECT_NEAR(apply.right, tab.right, 1) << "buttons moved by the width the tab gained";
  // The dialog has to grow by as much as the tab control did: the margins right of the tab, above
  // the buttons and below them must still be the template's 7 units.
  EXPECT_NEAR(client.right - tab.right, gap.right, 1);
  EXPECT_NEAR(ok.top - tab.bottom, gap.bottom, 1);
  EXPECT_NEAR(client.bottom - ok.bottom, gap.bottom, 1);
  EXPECT_EQ(ok.top, cancel.top);
  EXPECT_EQ(ok.top, apply.top);
  // The list sits on the page, so finding it within the tab's edges shows that the page was placed
  // over the tab control.
  EXPECT_GE(list.left, tab.left);
  EXPECT_LE(list.right, tab.right);
  EXPECT_GE(list.top, tab.top);
}

TEST_F(SettingsDialogTest, TheListLabelShowsItsWholeTextBesideTheList) {
  RECT client = {}, needed = {}, label = {}, list = {}, overlap = {};
  SIZE oneLine = {};
  Run([&](HWND window, CSettingsDlg& dialog) {
    HWND page = GetParent(dialog.GetLanguageList());
    // The search compares the window text, which still contains the ampersand that marks the
    // access key.
    HWND control = FindWindowExW(page, nullptr, L"Static", L"&Language to use:");
    ASSERT_NE(control, static_cast<HWND>(nullptr));
    GetClientRect(control, &client);
    // Measured as the static control draws it: its font, words wrapped at its width.
    HDC dc = GetDC(control);
    // A fresh device context has the system font, which would give other widths than the label's
    // own. The old font is selected again before the context is released.
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    // DT_CALCRECT wraps at the width it is given, so the measurement starts from the label's
    // client area. The height follows from the wrapped lines, and right grows past the client area
    // only if a single word is too wide.
    needed = client;
    DrawTextW(dc, L"&Language to use:", -1, &needed,
              DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_CALCRECT);
    // The width without wrapping serves only the failure message. The 16 characters leave out the
    // ampersand, which is not drawn.
    GetTextExtentPoint32W(dc, L"Language to use:", 16, &oneLine);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    label = WindowRect(control);
    list = WindowRect(dialog.GetLanguageList());
    Press(window, IDCANCEL);
  });
  EXPECT_LE(needed.right, client.right) << "one line needs " << oneLine.cx << " px";
  EXPECT_LE(needed.bottom, client.bottom) << "the wrapped text is cut at the bottom";
  // Both rectangles are in screen coordinates, and IntersectRect returns FALSE when they share no
  // area.
  EXPECT_FALSE(IntersectRect(&overlap, &label, &list)) << "the label reaches the list";
  EXPECT_LT(label.right, list.left);
}

TEST_F(SettingsDialogTest, F1OpensTheSettingsTopic) {
  Run([&](HWND window, CSettingsDlg&) {
    // Stands in for the F1 key, which Windows delivers to a window as WM_HELP with this structure.
    HELPINFO info = {sizeof(HELPINFO), HELPINFO_WINDOW, 0, window, 0, {0, 0}};
    SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    Press(window, IDCANCEL);
  });
  ASSERT_EQ(ShellFakes::ViewerCalls().size(), 1u);
  EXPECT_EQ(ShellFakes::ViewerCalls()[0].file, TopicAddress(L"settings-window.html"));
  EXPECT_TRUE(ShellFakes::Boxes().empty());
}

TEST_F(SettingsDialogTest, WithoutThePageTemplateTheTabStaysEmptyAndNothingBreaks) {
  // A resource module whose only module holds no page template.
  HMODULE other = LoadLibraryW(L"TestFallback.dll");
  ASSERT_NE(other, static_cast<HMODULE>(nullptr));
  g_ResourceModule.SetModule(other);
  // The fallback is cleared too, otherwise the page template would still be found in the program
  // itself.
  g_ResourceModule.SetFallbackModule(nullptr);
  HWND shown = nullptr;
  // Starts as a non-null dummy so that the null expected below must have come from
  // GetLanguageList.
  HWND list = reinterpret_cast<HWND>(1);
  LRESULT tabs = -1;
  Run([&](HWND window, CSettingsDlg& dialog) {
    shown = window;
    list = dialog.GetLanguageList();
    tabs = SendMessageW(GetDlgItem(window, IDC_SETTINGS_TAB), TCM_GETITEMCOUNT, 0, 0);
    // Both storing buttons are pressed although there is no list to read a choice from; OK must
    // still close the dialog.
    Press(window, IDC_SETTINGS_APPLY);
    Press(window, IDC_SETTINGS_OK);
  });
  // The resource module is a global that other tests use as well. It must point back to the
  // program before the DLL is unloaded, or later lookups would use a dead handle.
  g_ResourceModule.SetModule(GetModuleHandleW(nullptr));
  g_ResourceModule.SetFallbackModule(GetModuleHandleW(nullptr));
  FreeLibrary(other);
  EXPECT_EQ(list, static_cast<HWND>(nullptr));
  EXPECT_EQ(tabs, 0);
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_TRUE(settings.storedLanguages.empty());
}

}  // namespace
