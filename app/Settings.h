// The settings file of the program: CSettings holds "Settings.ini" as an INI model and the
// objects registered with it, each of which reads and writes its own keys.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/INIFile.h"

// An object stored in the settings file.
class IPersistentObject {
public:
  virtual void Load(CINIFile& file) = 0;  // reads the object's keys
  virtual void Save(CINIFile& file) = 0;  // writes them into the model
};

class CSettings {
public:
  CSettings();           // no folder or path yet, empty model, not opened, no objects
  virtual ~CSettings();  // writes nothing and leaves the objects alone

  // Appends the object; it must live as long as the holder.
  void AddObject(IPersistentObject* object);

  // Opens fileName in the subfolder of the user's (perUser) or the common application-data
  // folder, creating the subfolder (its last level only) when missing. False when the
  // application-data folder cannot be had or the subfolder cannot be made: the last Windows
  // error tells why, GetFilePath names the file that would have been used (empty when not
  // even the application-data folder is known), and the objects keep their defaults.
  bool OpenInSpecialFolder(const wchar_t* subfolder, bool perUser, const wchar_t* fileName);
  // Reads folder\fileName into the model (a missing or damaged file leaves what could be
  // read) and has every object load itself, in registration order. Always true.
  bool Open(const wchar_t* folder, const wchar_t* fileName);
  // Has every object save itself, then writes the whole model to the file in the encoding
  // it was read in. True without writing when the file was never opened; false when the
  // file could not be written (the last Windows error tells why; the old file stays).
  bool Save();

  std::wstring GetFilePath() const { return m_FilePath; }
  std::wstring GetFolder() const { return m_Folder; }
  bool IsOpened() const { return m_Opened; }
  CINIFile& GetFile() { return m_File; }

  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;

private:
  std::wstring m_Folder;    // without a trailing backslash
  std::wstring m_FilePath;  // folder + "\" + file name
  CINIFile m_File;
  bool m_Opened;
  std::vector<IPersistentObject*> m_Objects;  // not owned
};

// The entry function's holder while it runs; not cleared afterwards.
extern CSettings* g_Settings;

// Message 40055 (caption 40056, exclamation icon, no owner) for a settings file that could
// not be opened: the file path and the description of the given Windows error.
void ReportSettingsFileError(const CSettings& settings, DWORD error);
