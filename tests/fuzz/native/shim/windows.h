// Native stand-in for the declarations of <windows.h> that the engine's sources and the
// foundation files they use (text encodings, paths, the current folder) need, for the native
// fuzz builds only. NativeWindows.cpp implements the calls: files live in memory, the ANSI
// code page is Latin-1, and there are no message boxes.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef int64_t LONGLONG;
typedef void* HANDLE;
typedef void* HWND;
typedef unsigned char BYTE;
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
#define CP_UTF8 65001u
#define CP_THREAD_ACP 3u
#define WC_NO_BEST_FIT_CHARS 0x400u
#define MB_ERR_INVALID_CHARS 0x8u
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 1u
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
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_WRITE_FAULT 29u
#define ERROR_FILE_TOO_LARGE 223u
#define ERROR_NO_UNICODE_TRANSLATION 1113u
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(intptr_t(-1)))

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int size, LPWSTR text,
                               int capacity);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int units, LPSTR bytes,
                               int capacity, LPCSTR defaultChar, LPBOOL usedDefault);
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
struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwVolumeSerialNumber;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
BOOL WINAPI GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
int _waccess(const wchar_t* path, int mode);

// The native builds' own: forget every file and enter the starting folder (C:\fuzz).
void NativeResetFiles();
