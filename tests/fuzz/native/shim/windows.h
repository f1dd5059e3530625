// Native stand-in for the declarations of <windows.h> that the engine's sources and the
// foundation files they use (text encodings, paths, the current folder) need, for the native
// fuzz builds only. NativeWindows.cpp implements the calls: files live in memory, the ANSI
// code page is Latin-1, and there are no message boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

// Declares the small part of the Win32 interface that the native builds compile against, with
// types built from standard C++ ones. Handles are untyped pointers: CreateFileW hands out a heap
// record or INVALID_HANDLE_VALUE, and the calls that need the record cast it back. Many flags
// exist so that callers compile and change nothing in NativeWindows.cpp, which acts on the
// creation mode, GENERIC_WRITE, CP_UTF8 and MB_ERR_INVALID_CHARS. WINAPI expands to nothing, so
// the calls use the platform's default calling convention.
typedef int BOOL;
typedef unsigned int UINT;
// Fixed at 32 bits, as long has 64 on many 64-bit systems; GetFileInformationByHandle relies on
// the cast cutting a 64-bit hash to its low half.
typedef uint32_t DWORD;
typedef int64_t LONGLONG;
typedef void* HANDLE;
typedef void* HWND;
typedef unsigned char BYTE;
// Where wchar_t has four bytes, each element still holds one UTF-16 unit, so capacities count
// elements, not bytes.
typedef wchar_t WCHAR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef DWORD* LPDWORD;
union LARGE_INTEGER {
  LONGLONG QuadPart;
};
#define WINAPI
#define FALSE 0
#define TRUE 1
#define MAX_PATH 260
#define MB_OK 0u
#define IDOK 1
// Any other code page value, CP_THREAD_ACP included, is converted as Latin-1.
#define CP_UTF8 65001u
#define CP_THREAD_ACP 3u
#define WC_NO_BEST_FIT_CHARS 0x400u
// Makes MultiByteToWideChar return 0 at the first invalid sequence instead of writing U+FFFD.
#define MB_ERR_INVALID_CHARS 0x8u
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 1u
// The creation modes are numbers, not bits to combine, so they are compared with ==.
#define OPEN_EXISTING 3u
#define CREATE_ALWAYS 2u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define MOVEFILE_REPLACE_EXISTING 1u
#define MOVEFILE_WRITE_THROUGH 8u
#define FILE_SHARE_WRITE 2u
#define FILE_SHARE_DELETE 4u
#define FILE_READ_ATTRIBUTES 0x80u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_ATTRIBUTE_READONLY 1u
// All bits are set, so compare with it before testing a single attribute: masked with
// FILE_ATTRIBUTE_DIRECTORY, a missing file would give 0x10.
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_WRITE_FAULT 29u
#define ERROR_FILE_TOO_LARGE 223u
#define ERROR_NO_UNICODE_TRANSLATION 1113u
// CreateFileW sets this when CREATE_NEW meets a stored name.
#define ERROR_FILE_EXISTS 80u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_INVALID_NAME 123u
#define CREATE_NEW 1u
#define DELETE 0x00010000u
#define FILE_WRITE_ATTRIBUTES 0x100u
#define FILE_ATTRIBUTE_HIDDEN 2u
#define FILE_ATTRIBUTE_SYSTEM 4u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_ARCHIVE 0x20u
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x2000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_TYPE_DISK 1u
#define FILE_NAME_NORMALIZED 0u
#define VOLUME_NAME_DOS 0u
#define DACL_SECURITY_INFORMATION 4u
#define REPLACEFILE_WRITE_THROUGH 1u
#define REPLACEFILE_IGNORE_MERGE_ERRORS 2u
typedef uint64_t ULONGLONG;
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftLastWriteTime;
  WCHAR cFileName[MAX_PATH];
};
// Folds case by the C locale, while the file map's key folds ASCII letters only.
inline int _wcsicmp(const wchar_t* a, const wchar_t* b) { return wcscasecmp(a, b); }
inline int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) { return wcsncasecmp(a, b, n); }
// Differs from null, so an owner has to rule out both before closing, as CHandle does.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(intptr_t(-1)))

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int size, LPWSTR text,
                               int capacity);
// defaultChar is not read: '?' replaces what Latin-1 cannot hold.
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int units, LPSTR bytes,
                               int capacity, LPCSTR defaultChar, LPBOOL usedDefault);
// GetCPInfo fills this by position, so reordering the members would put values in the wrong ones.
struct CPINFO {
  UINT MaxCharSize;
  BYTE DefaultChar[2];
  BYTE LeadByte[12];
};
BOOL WINAPI GetCPInfo(UINT codePage, CPINFO* info);
DWORD WINAPI GetFullPathNameW(LPCWSTR path, DWORD capacity, LPWSTR buffer, LPWSTR* filePart);
DWORD WINAPI GetCurrentDirectoryW(DWORD capacity, LPWSTR buffer);
BOOL WINAPI SetCurrentDirectoryW(LPCWSTR folder);
DWORD WINAPI GetCurrentProcessId();
HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD share, void* security, DWORD creation,
                          DWORD flags, HANDLE templateFile);
BOOL WINAPI GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got, void* overlapped);
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, void* overlapped);
BOOL WINAPI CloseHandle(HANDLE handle);
BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL WINAPI DeleteFileW(LPCWSTR path);
BOOL WINAPI FlushFileBuffers(HANDLE file);
DWORD WINAPI GetFileAttributesW(LPCWSTR path);
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);
// Filled by position as well. The volume and the two index halves together stand for a file: equal
// keys give equal values.
struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
// What the file writer asks of a target and its folder: every file is a disk file without
// links, properties or stale temporary files.
DWORD WINAPI GetFileType(HANDLE file);
// A result of 0 means failure in Win32, and callers here get it for every handle.
DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR buffer, DWORD capacity, DWORD flags);
BOOL WINAPI ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                         LPVOID exclude, LPVOID reserved);
BOOL WINAPI SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed,
                        const FILETIME* written);
BOOL WINAPI SetFileAttributesW(LPCWSTR path, DWORD attributes);
BOOL WINAPI GetFileSecurityW(LPCWSTR path, DWORD what, LPVOID descriptor, DWORD capacity,
                             LPDWORD needed);
BOOL WINAPI SetFileSecurityW(LPCWSTR path, DWORD what, LPVOID descriptor);
HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL WINAPI FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL WINAPI FindClose(HANDLE search);
void WINAPI GetSystemTimeAsFileTime(FILETIME* time);
DWORD WINAPI GetTickCount();
BOOL WINAPI GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
int _waccess(const wchar_t* path, int mode);

// The native builds' own: forget every file and enter the starting folder (C:\fuzz).
void NativeResetFiles();
