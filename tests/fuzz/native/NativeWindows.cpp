// The calls of the native windows.h stand-in (shim/windows.h). Files live in a map from the
// upper-cased full path to the bytes, up to kNativeFileBytes in all; the current folder is a
// text; the ANSI code page is Latin-1; UTF-8 converts as the system does (a lone surrogate
// and every invalid byte become U+FFFD). Texts hold UTF-16 units in wchar_t.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <string>

namespace {

// Serves the engine's file and text calls from process memory. CreateFileW turns a path into a map
// key with Full and Key and hands out a heap COpenFile as the HANDLE; reads, writes and size
// queries look that key up again, so a handle follows a name and not the data. g_FileBytes must
// equal the total of the stored sizes, because WriteFile refuses a write that would take it past
// this cap. NativeResetFiles puts the map, the total and the folder back. The state is shared
// without locks.
const size_t kNativeFileBytes = size_t(256) << 20;

std::map<std::wstring, std::string>& Files() {
  static std::map<std::wstring, std::string> files;
  return files;
}
size_t g_FileBytes = 0;
std::wstring g_Current = L"C:\\fuzz";

// Holds the key and no iterator, so erasing the file under an open handle leaves nothing dangling:
// a later ReadFile returns FALSE. Only reads use and move position.
struct COpenFile {
  std::wstring key;
  bool writing;
  size_t position;
};

// Folds ASCII letters only: c:\Fuzz\a.txt and C:\FUZZ\A.TXT meet in one entry, while letters above
// 127 stay distinct by case.
std::wstring Key(const std::wstring& full) {
  std::wstring key = full;
  for (wchar_t& c : key) c = c < 128 ? wchar_t(std::towupper(c)) : c;
  return key;
}

// Null counts as empty. With C:\fuzz current, a/b.txt becomes C:\fuzz\a\b.txt and \b.txt becomes
// C:\b.txt; drive-rooted and \\server paths come back with only their slashes turned.
std::wstring Full(LPCWSTR path) {
  std::wstring p = path ? path : L"";
  for (wchar_t& c : p)
    if (c == L'/') c = L'\\';
  if (p.size() >= 3 && p[1] == L':' && p[2] == L'\\') return p;
  if (p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\') return p;
  if (!p.empty() && p[0] == L'\\') return g_Current.substr(0, 2) + p;
  return g_Current + L"\\" + p;
}

void PutUnit(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

void PutCodePoint(std::wstring& out, uint32_t c) {
  if (c < 0x10000) {
    out += wchar_t(c);
  } else {
    // The 20 bits left are split ten and ten: U+1F600 leaves 0xF600, giving D83D and DE00.
    c -= 0x10000;
    out += wchar_t(0xD800 + (c >> 10));
    out += wchar_t(0xDC00 + (c & 0x3FF));
  }
}

// UTF-8 to UTF-16 units; an invalid sequence gives U+FFFD (or fails with strict).
bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, std::wstring& out) {
  for (size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    // The lead byte's top bits give the length; a stray continuation byte or one from 0xF8 up
    // gives 0, which counts as invalid.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // Checked before the loop below looks ahead, so a sequence cut off at the end is not read past
    // n.
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    // The least value by length refuses overlong forms: C0 80 decodes to 0, below 0x80. A length
    // of 0 never reaches the index, since ok is already false.
    static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && c >= kLeast[len] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!ok) {
      if (strict) return false;
      out += wchar_t(0xFFFD);
      // One byte forward, not len, so valid text after a bad lead byte survives; a final E2 82
      // gives two U+FFFD.
      ++i;
      continue;
    }
    PutCodePoint(out, c);
    i += len;
  }
  return true;
}

// Capacity 0 asks for the size needed; a short buffer gives 0 and stays untouched. No terminator
// is added: one is copied only if the converted input included it.
int CopyOut(const std::wstring& text, LPWSTR buffer, int capacity) {
  if (capacity == 0) return int(text.size());
  if (text.size() > size_t(capacity)) return 0;
  std::copy(text.begin(), text.end(), buffer);
  return int(text.size());
}

}  // namespace

void NativeResetFiles() {
  Files().clear();
  g_FileBytes = 0;
  g_Current = L"C:\\fuzz";
}

int WINAPI MessageBoxW(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int size, LPWSTR text,
                               int capacity) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
  // A negative size means null-terminated input, and the terminator is converted and counted too.
  const size_t n = size < 0 ? std::strlen(bytes) + 1 : size_t(size);
  std::wstring out;
  if (codePage == CP_UTF8) {
    if (!DecodeUtf8(s, n, (flags & MB_ERR_INVALID_CHARS) != 0, out)) return 0;
  } else {
    for (size_t i = 0; i < n; ++i) out += wchar_t(s[i]);
  }
  return CopyOut(out, text, capacity);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int units, LPSTR bytes,
                               int capacity, LPCSTR, LPBOOL usedDefault) {
  const size_t n = units < 0 ? std::wcslen(text) + 1 : size_t(units);
  std::string out;
  bool lossy = false;
  for (size_t i = 0; i < n; ++i) {
    // wchar_t may be wider than 16 bits, so just the low unit is used.
    uint32_t c = uint32_t(text[i]) & 0xFFFF;
    if (codePage != CP_UTF8) {
      lossy |= c > 0xFF;
      out += c > 0xFF ? '?' : char(c);
      continue;
    }
    // D83D DE00 joins to 0x1F600 and takes both units; i + 1 < n keeps the look-ahead in range.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && (uint32_t(text[i + 1]) & 0xFC00) == 0xDC00) {
      c = 0x10000 + ((c - 0xD800) << 10) + ((uint32_t(text[i + 1]) & 0xFFFF) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    PutUnit(out, c);
  }
  // Set for size queries too. Under UTF-8 it stays FALSE, even where a lone surrogate was
  // replaced.
  if (usedDefault) *usedDefault = lossy;
  if (capacity == 0) return int(out.size());
  if (out.size() > size_t(capacity)) return 0;
  std::memcpy(bytes, out.data(), out.size());
  return int(out.size());
}

// Latin-1 as the ANSI code page: one byte a character; UTF-8 up to four.
BOOL WINAPI GetCPInfo(UINT codePage, CPINFO* info) {
  *info = CPINFO{codePage == CP_UTF8 ? 4u : 1u, {'?', 0}, {}};
  return TRUE;
}

DWORD WINAPI GetFullPathNameW(LPCWSTR path, DWORD capacity, LPWSTR buffer, LPWSTR* filePart) {
  if (filePart) *filePart = nullptr;
  if (!path || !*path) return 0;
  const std::wstring full = Full(path);
  // A short buffer returns the size with the terminator, success the length without it: for
  // C:\fuzz\a, capacity 9 returns 10 and capacity 10 returns 9.
  if (full.size() + 1 > capacity) return DWORD(full.size() + 1);
  std::copy(full.begin(), full.end(), buffer);
  buffer[full.size()] = 0;
  return DWORD(full.size());
}

DWORD WINAPI GetCurrentDirectoryW(DWORD capacity, LPWSTR buffer) {
  if (g_Current.size() + 1 > capacity) return DWORD(g_Current.size() + 1);
  std::copy(g_Current.begin(), g_Current.end(), buffer);
  buffer[g_Current.size()] = 0;
  return DWORD(g_Current.size());
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR folder) {
  if (!folder || !*folder) return FALSE;
  g_Current = Full(folder);
  while (g_Current.size() > 3 && g_Current.back() == L'\\') g_Current.pop_back();
  return TRUE;
}

DWORD WINAPI GetCurrentProcessId() { return 1; }

HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD, void*, DWORD creation, DWORD, HANDLE) {
  const std::wstring key = Key(Full(path));
  auto found = Files().find(key);
  if (creation == OPEN_EXISTING && found == Files().end()) return INVALID_HANDLE_VALUE;
  if (creation == CREATE_NEW && found != Files().end()) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (creation == CREATE_NEW) Files()[key];
  const bool writing = (access & GENERIC_WRITE) != 0;
  if (creation == CREATE_ALWAYS) {
    // The old size must leave the total before clear() loses it.
    if (found != Files().end()) g_FileBytes -= found->second.size();
    Files()[key].clear();
  }
  return new COpenFile{key, writing, 0};
}

BOOL WINAPI GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  auto found = Files().find(static_cast<COpenFile*>(file)->key);
  if (found == Files().end()) return FALSE;
  size->QuadPart = LONGLONG(found->second.size());
  return TRUE;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got, void*) {
  COpenFile* open = static_cast<COpenFile*>(file);
  auto found = Files().find(open->key);
  if (found == Files().end()) return FALSE;
  const std::string& bytes = found->second;
  // At or past the end n is 0 and the call still succeeds, which is how a reader sees the end; 10
  // bytes with position 8 and count 4 give 2.
  const size_t n =
      open->position >= bytes.size() ? 0 : std::min<size_t>(count, bytes.size() - open->position);
  std::memcpy(buffer, bytes.data() + open->position, n);
  open->position += n;
  *got = DWORD(n);
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, void*) {
  COpenFile* open = static_cast<COpenFile*>(file);
  if (!open->writing || g_FileBytes + count > kNativeFileBytes) return FALSE;
  Files()[open->key].append(static_cast<const char*>(buffer), count);
  g_FileBytes += count;
  *written = count;
  return TRUE;
}

// The handle must come from CreateFileW and be closed once, as this frees its record.
BOOL WINAPI CloseHandle(HANDLE handle) {
  delete static_cast<COpenFile*>(handle);
  return TRUE;
}

BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD) {
  auto found = Files().find(Key(Full(from)));
  if (found == Files().end()) return FALSE;
  std::string bytes;
  // The bytes leave the map before the target is looked up, so moving a file onto itself keeps its
  // content and the total. An existing target is replaced whatever the flags say.
  bytes.swap(found->second);
  Files().erase(found);
  const std::wstring key = Key(Full(to));
  auto old = Files().find(key);
  if (old != Files().end()) g_FileBytes -= old->second.size();
  Files()[key].swap(bytes);
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR path) {
  auto found = Files().find(Key(Full(path)));
  if (found == Files().end()) return FALSE;
  g_FileBytes -= found->second.size();
  Files().erase(found);
  return TRUE;
}

int _waccess(const wchar_t* path, int) { return Files().count(Key(Full(path))) ? 0 : -1; }

BOOL WINAPI FlushFileBuffers(HANDLE) { return TRUE; }

DWORD WINAPI GetFileAttributesW(LPCWSTR path) {
  return Files().count(Key(Full(path))) ? FILE_ATTRIBUTE_NORMAL : INVALID_FILE_ATTRIBUTES;
}

namespace {
DWORD g_LastError = ERROR_SUCCESS;
}
DWORD WINAPI GetLastError() { return g_LastError; }
void WINAPI SetLastError(DWORD error) { g_LastError = error; }

// A file's identity is its key: one volume, the key's hash as the index.
BOOL WINAPI GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  const std::wstring& key = static_cast<COpenFile*>(file)->key;
  if (!Files().count(key)) return FALSE;
  const uint64_t hash = std::hash<std::wstring>()(key);
  *info =
      BY_HANDLE_FILE_INFORMATION{FILE_ATTRIBUTE_NORMAL, {0, 0}, 1, DWORD(hash >> 32), DWORD(hash)};
  return TRUE;
}

DWORD WINAPI GetFileType(HANDLE) { return FILE_TYPE_DISK; }
DWORD WINAPI GetFinalPathNameByHandleW(HANDLE, LPWSTR, DWORD, DWORD) { return 0; }
// The argument orders differ: this call names the target first, MoveFileExW the source. The target
// need not exist.
BOOL WINAPI ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR, DWORD, LPVOID, LPVOID) {
  return MoveFileExW(replacement, replaced, MOVEFILE_REPLACE_EXISTING);
}
BOOL WINAPI SetFileTime(HANDLE, const FILETIME*, const FILETIME*, const FILETIME*) { return TRUE; }
BOOL WINAPI SetFileAttributesW(LPCWSTR, DWORD) { return TRUE; }
BOOL WINAPI GetFileSecurityW(LPCWSTR, DWORD, LPVOID, DWORD, LPDWORD needed) {
  *needed = 0;
  return FALSE;
}
BOOL WINAPI SetFileSecurityW(LPCWSTR, DWORD, LPVOID) { return TRUE; }
HANDLE WINAPI FindFirstFileW(LPCWSTR, WIN32_FIND_DATAW*) { return INVALID_HANDLE_VALUE; }
BOOL WINAPI FindNextFileW(HANDLE, WIN32_FIND_DATAW*) { return FALSE; }
BOOL WINAPI FindClose(HANDLE) { return TRUE; }
// A constant clock keeps runs repeatable.
void WINAPI GetSystemTimeAsFileTime(FILETIME* time) { *time = FILETIME{0, 0}; }
DWORD WINAPI GetTickCount() { return 0; }
