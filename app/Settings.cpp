/*
 * Moves settings between one INI model and the objects registered with it. Opening settles the
 * path, reads the file into the model and passes the model to each object; saving goes the other
 * way, from the objects into the model and then to disk. Open is the only place that calls Load,
 * so an object added after it keeps its own values.
 */
#include "app/Settings.h"

#include <windows.h>
#include <shlobj.h>

#include <io.h>

#include "app/ShellCalls.h"
#include "foundation/Text.h"

CSettings* g_Settings = nullptr;

CSettings::CSettings() : m_Opened(false) {}

CSettings::~CSettings() {}

void CSettings::AddObject(IPersistentObject* object) { m_Objects.push_back(object); }

bool CSettings::OpenInSpecialFolder(const wchar_t* subfolder, bool perUser,
                                    const wchar_t* fileName) {
  wchar_t base[MAX_PATH + 1] = L"";
  if (!SHGetSpecialFolderPathW(nullptr, base, perUser ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA,
                               FALSE))
    return false;
  // Both are known before the folder is made, so a failure can name the file.
  m_Folder = std::wstring(base) + L"\\" + (subfolder ? subfolder : L"");
  m_FilePath = m_Folder + L"\\" + (fileName ? fileName : L"");
  // Mode 0 tests only that the path exists, so write permission is not checked here.
  if (_waccess(m_Folder.c_str(), 0) != 0 && !CreateDirectoryW(m_Folder.c_str(), nullptr))
    return false;
  return Open(m_Folder.c_str(), fileName);
}

bool CSettings::Open(const wchar_t* folder, const wchar_t* fileName) {
  m_Folder = folder ? folder : L"";
  m_FilePath = m_Folder + L"\\" + (fileName ? fileName : L"");
  m_File.Load(m_FilePath.c_str(), kEncodingAscii);  // what could not be read takes defaults
  m_Opened = true;
  for (IPersistentObject* object : m_Objects) object->Load(m_File);
  return true;
}

bool CSettings::Save() {
  // The flag decides, not the path: a failed OpenInSpecialFolder can leave m_FilePath set, and
  // still nothing is written.
  if (!m_Opened) return true;
  for (IPersistentObject* object : m_Objects) object->Save(m_File);
  return m_File.Save(m_File.GetEncoding(), m_FilePath.c_str());
}

void ReportSettingsFileError(const CSettings& settings, DWORD error) {
  CText description(L"[ERROR]");
  description.ReplaceWithSystemError(L"[ERROR]", error, CText(40028, L"").GetText(), true);
  CText text(40055, L"");
  text.ReplaceMany(
      {{L"[ERROR]", description.GetString()}, {L"[FILEPATH]", settings.GetFilePath()}});
  ShowMessageBox(nullptr, text.GetText(), CText(40056, L"").GetText(), MB_ICONEXCLAMATION | MB_OK);
}
