// The texts of the program's windows and their resources: templates, menu, icons, picture
// and cursor, read back from the resource script the program itself is built from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorvelVersion.h"
#include "foundation/Text.h"
#include "resources/ResourceIds.h"

namespace {

TEST(ShellStrings, TextsLoadExactly) {
  struct Case {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {40000, L"Copyright \u00A9 2011 Hobbrin. All rights reserved."},
      {40001, L"Release date: March 3, 2011"},
      {40002, L"Version: " QUORVEL_VERSION_W},
      {40033,
       L"http://[HOST]/"
       L"x?action=home&lang=en&app=qv&version=" QUORVEL_VERSION_URL_W L"&source=[SOURCE]"},
      {40050,
       L"An error occured saving the settings to the settings file.\n\nThe error was: [ERROR]"},
      {40051, L"Quorvel - Error saving settings"},
      {40063, L"You have to restart Quorvel for the new language setting to take effect."},
      {40064, L"Quorvel - Language changed"},
  };
  for (const Case& c : cases) EXPECT_EQ(CText(c.id, L"missing").GetString(), c.text) << c.id;
}

// What a dialog template says about its window (both template forms).
struct TemplateInfo {
  bool extended = false;
  DWORD style = 0;
  int items = 0;
  int cx = 0, cy = 0;
  // Empty where the template names none; a menu or class given by number reads as "#" and the
  // number, as in "#200".
  std::wstring menu, windowClass, title, face;
  int pointSize = 0;
};

// A name or an ordinal ("#" and the number); moves p past it.
std::wstring ReadNameOrOrdinal(const WORD*& p) {
  // The field has three forms. A single 0 word means none; 0xFFFF is followed by a number;
  // anything else starts a zero-terminated name. The words FFFF 00C8 give "#200" and move p by 2,
  // and the name "Quorvel" moves it by 8, its terminator included.
  if (*p == 0) {
    ++p;
    return L"";
  }
  if (*p == 0xFFFF) {
    std::wstring ordinal = L"#" + std::to_wstring(p[1]);
    p += 2;
    return ordinal;
  }
  std::wstring name(reinterpret_cast<const wchar_t*>(p));
  p += name.size() + 1;
  return name;
}

// Looks in the running program itself and returns false, with info unchanged, when there is no
// such dialog or its data cannot be reached.
bool ReadTemplate(UINT id, TemplateInfo& info) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  if (!found) return false;
  // The data belongs to the loaded module, so it is not freed here.
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  if (!data) return false;
  const WORD* words = reinterpret_cast<const WORD*>(data);
  // The extended form opens with version 1 and the mark 0xFFFF. The older form has its style in
  // those 4 bytes, so it would be mistaken only if that style were 0xFFFF0001.
  info.extended = words[0] == 1 && words[1] == 0xFFFF;
  const WORD* p;
  if (info.extended) {
    // In the extended form, version, mark, help id and extended style fill the first 12 bytes.
    // After the style come the item count at 16, x and y at 18 and 20, the size at 22 and 24, and
    // the names from 26.
    info.style = *reinterpret_cast<const DWORD*>(data + 12);
    info.items = *reinterpret_cast<const WORD*>(data + 16);
    info.cx = *reinterpret_cast<const short*>(data + 22);
    info.cy = *reinterpret_cast<const short*>(data + 24);
    p = reinterpret_cast<const WORD*>(data + 26);
  } else {
    // The older form starts with the style and extended style, so each offset is 8 less than in
    // the extended form.
    info.style = *reinterpret_cast<const DWORD*>(data);
    info.items = *reinterpret_cast<const WORD*>(data + 8);
    info.cx = *reinterpret_cast<const short*>(data + 14);
    info.cy = *reinterpret_cast<const short*>(data + 16);
    p = reinterpret_cast<const WORD*>(data + 18);
  }
  // These fields vary in length and each call moves p to the next one, so the three calls must
  // stay in this order.
  info.menu = ReadNameOrOrdinal(p);
  info.windowClass = ReadNameOrOrdinal(p);
  info.title = ReadNameOrOrdinal(p);
  // The font fields are present only with this flag; without it the words that follow would belong
  // to the first item.
  if (info.style & DS_SETFONT) {
    info.pointSize = *p++;
    if (info.extended) p += 2;  // weight, italic and character set
    info.face = reinterpret_cast<const wchar_t*>(p);
  }
  return true;
}

TEST(WindowResources, DialogTemplates) {
  // DS_SHELLFONT contains DS_SETFONT, so a template that passes the style check has a font to
  // read.
  const DWORD kPopupDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SHELLFONT;
  struct Case {
    UINT id;
    bool extended;
    DWORD style;  // flags that must be set
    int cx, cy, items;
    const wchar_t* menu;
    const wchar_t* windowClass;
    const wchar_t* title;
  } cases[] = {
      {IDD_MAIN, true, 0x80CA0848, 311, 57, 1, L"#200", L"QUORVELMAIN", L"Quorvel"},
      {IDD_ABOUT, true, kPopupDialog | DS_MODALFRAME, 270, 274, 12, L"", L"",
       L"Quorvel - About Quorvel"},
      {IDD_SETTINGS, true, kPopupDialog, 233, 76, 4, L"", L"", L"Quorvel - Settings"},
      {IDD_SETTINGS_LANGUAGE, false, WS_CHILD | WS_CAPTION | DS_CONTROL | DS_SHELLFONT, 225, 37, 3,
       L"", L"", L"Language"},
  };
  for (const Case& c : cases) {
    TemplateInfo info;
    ASSERT_TRUE(ReadTemplate(c.id, info)) << c.id;
    EXPECT_EQ(info.extended, c.extended) << c.id;
    // For the main window a flag too many fails as well; the other dialogs may have more flags
    // than the table asks for.
    if (c.id == IDD_MAIN) {
      EXPECT_EQ(info.style, c.style);  // exactly
    }
    EXPECT_EQ(info.style & c.style, c.style) << c.id;
    // A template with WS_VISIBLE would put its window on the screen as soon as it is created,
    // before the program decides to show it.
    EXPECT_EQ(info.style & WS_VISIBLE, 0u) << c.id;
    EXPECT_EQ(info.cx, c.cx) << c.id;
    EXPECT_EQ(info.cy, c.cy) << c.id;
    EXPECT_EQ(info.items, c.items) << c.id;
    EXPECT_EQ(info.menu, c.menu) << c.id;
    // The main window's class is spelled in capitals in the template. Windows compares class names
    // without regard to case, so this is still the class QuorvelMain.
    EXPECT_EQ(info.windowClass, c.windowClass) << c.id;
    EXPECT_EQ(info.title, c.title) << c.id;
    EXPECT_EQ(info.pointSize, 8) << c.id;
    EXPECT_EQ(info.face, L"MS Shell Dlg") << c.id;
  }
}

struct MenuEntry {
  UINT id;  // 0 for a separator
  const wchar_t* text;
};

std::vector<std::pair<UINT, std::wstring>> ReadMenu(HMENU menu) {
  std::vector<std::pair<UINT, std::wstring>> entries;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // Cleared for each item, so a separator, which has no text, gives an empty string.
    wchar_t text[128] = {};
    MENUITEMINFOW item = {};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
    item.dwTypeData = text;
    // Set for each item, because GetMenuItemInfoW overwrites it with the length of the text it
    // found.
    item.cch = 128;
    GetMenuItemInfoW(menu, i, TRUE, &item);
    // A separator is entered as 0 whatever id it carries, to match the {0, L""} rows of the
    // expected menu.
    entries.push_back({(item.fType & MFT_SEPARATOR) ? 0 : item.wID, text});
  }
  return entries;
}

TEST(WindowResources, MainMenu) {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDM_MAIN));
  ASSERT_NE(menu, static_cast<HMENU>(nullptr));
  const wchar_t* popups[] = {L"&File", L"&Options", L"&Help"};
  std::vector<std::vector<MenuEntry>> expected = {
      {{1105, L"E&xit\tAlt+F4"}},
      {{1108, L"&Edit settings..."}},
      {{1109, L"How to use this &window\tF1"},
       {1110, L"How to use &Quorvel"},
       {0, L""},
       {1114, L"&Check for updates..."},
       {0, L""},
       {1113, L"Get &support..."},
       {1112, L"&About Quorvel..."}},
  };
  // The loop below indexes the expected lists by menu position, so a different count has to end
  // the test here.
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  for (int i = 0; i < 3; ++i) {
    wchar_t text[64] = {};
    // Popups are asked for by position, since they have no command id to find them by.
    GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, popups[i]);
    auto entries = ReadMenu(GetSubMenu(menu, i));
    ASSERT_EQ(entries.size(), expected[i].size()) << i;
    for (size_t j = 0; j < entries.size(); ++j) {
      EXPECT_EQ(entries[j].first, expected[i][j].id) << i << "/" << j;
      EXPECT_EQ(entries[j].second, expected[i][j].text) << i << "/" << j;
    }
  }
  // The menu was never attached to a window, so nothing else would destroy it; its submenus go
  // with it.
  DestroyMenu(menu);
}

TEST(WindowResources, IconsPictureAndCursorOfTheProgram) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  for (int size : {32, 16}) {
    // LoadImageW may scale another image to the size asked for, so this shows only that an icon of
    // that size can be had. The icon group test below checks for an image of each size.
    HICON icon = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(IDI_QUORVEL), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, static_cast<HICON>(nullptr)) << size;
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP mask = {};
    GetObjectW(info.hbmMask, sizeof(mask), &mask);
    EXPECT_EQ(mask.bmWidth, size);
    // GetIconInfo makes new bitmaps that the caller must delete. An icon without colour has no
    // colour bitmap.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  // With a size of 0 and no LR_DEFAULTSIZE the picture is loaded at its own size, so the 380 by
  // 176 checked below are its real measures.
  HBITMAP picture =
      static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(IDB_ABOUT), IMAGE_BITMAP, 0, 0, 0));
  ASSERT_NE(picture, static_cast<HBITMAP>(nullptr));
  BITMAP bitmap = {};
  GetObjectW(picture, sizeof(bitmap), &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 380);
  EXPECT_EQ(bitmap.bmHeight, 176);
  DeleteObject(picture);
  HCURSOR hand = static_cast<HCURSOR>(
      LoadImageW(module, MAKEINTRESOURCEW(IDC_LINK_HAND), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
  EXPECT_NE(hand, static_cast<HCURSOR>(nullptr));
  if (hand) DestroyCursor(hand);
}

#pragma pack(push, 2)
// An entry of an icon group resource (RT_GROUP_ICON), as resource compilers write it.
struct GroupIconEntry {
  // Packed to 2 bytes the entry takes 14 bytes, as in the resource. With the usual alignment it
  // would take 16, and each entry after the first would be read from the wrong place.
  BYTE width, height;  // 0 stands for 256
  BYTE colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;  // of its RT_ICON resource
};
#pragma pack(pop)

// The icon group holds an image of its own for each size Windows asks for, the largest a
// PNG image; the others are 32-bit images with their alpha. Each is the one the system
// picks for its size, and each makes an icon.
TEST(WindowResources, IconGroupHoldsTheSizesWindowsAsksFor) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(IDI_QUORVEL), RT_GROUP_ICON);
  ASSERT_NE(group, static_cast<HRSRC>(nullptr));
  const BYTE* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(directory, nullptr);
  // The header is three words with the count in the third, so the entries begin at byte 6.
  WORD count = reinterpret_cast<const WORD*>(directory)[2];
  const GroupIconEntry* entries = reinterpret_cast<const GroupIconEntry*>(directory + 6);
  // Five entries need 6 + 5 * 14 = 76 bytes. Checked before the entries are read, so the count
  // cannot lead past the resource.
  ASSERT_EQ(SizeofResource(module, group), 6 + count * sizeof(GroupIconEntry));
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    const GroupIconEntry& entry = entries[i];
    int size = entry.width ? entry.width : 256;
    sizes.push_back(size);
    EXPECT_EQ(entry.height ? entry.height : 256, size);
    EXPECT_EQ(entry.bitCount, 32) << size;
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
    ASSERT_NE(image, static_cast<HRSRC>(nullptr)) << size;
    const BYTE* bits = static_cast<const BYTE*>(LockResource(LoadResource(module, image)));
    DWORD length = SizeofResource(module, image);
    // 40 bytes is the size of the BITMAPINFOHEADER read below, and more than the 8 bytes of the
    // PNG signature.
    ASSERT_GE(length, 40u) << size;
    if (size == 256) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bits), 8), "\x89PNG\r\n\x1a\n");
    } else {
      const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(bits);
      EXPECT_EQ(header->biSize, 40u) << size;
      EXPECT_EQ(header->biWidth, size);
      // In an icon the height covers the colour image and the mask below it, so a 32 by 32 icon
      // says 64.
      EXPECT_EQ(header->biHeight, 2 * size) << "image and mask";
      EXPECT_EQ(header->biBitCount, 32) << size;
    }
    // The cast is needed because the function takes a pointer that is not const.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(directory), TRUE, size, size,
                                          LR_DEFAULTCOLOR),
              entry.id)
        << size;
    // 0x00030000 is the icon format version this function expects.
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(bits), length, TRUE, 0x00030000, size,
                                          size, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, static_cast<HICON>(nullptr)) << size;
    if (icon) DestroyIcon(icon);
  }
  // Compares the whole list, so an additional size, a missing one or another order in the group
  // fails too.
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
}

}  // namespace
