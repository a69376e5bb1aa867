// The subset of the handheld's window system and shell that Quorvane uses, with the platform's own
// names, types and message numbers. The emulated handheld (src/handheld/) implements every function
// declared here; the benchmark code never sees how.
//
// Texts at this boundary are 16-bit (WCHAR = char16_t, zero-terminated). Everything runs on the one
// application thread, except where src/handheld/device.h says otherwise.
#pragma once
#include <cstddef>
#include <cstdint>

struct WindowRecord;     // a window of the handheld (owned by the handheld)
struct ResourceModule;   // a program's resources (see platform/resources.h)
struct PaintContext;     // a paint context of the handheld
struct FileRecord;       // an open device file

using HWND = WindowRecord*;
using HINSTANCE = const ResourceModule*;
using HDC = PaintContext*;
using HANDLE = FileRecord*;
using HACCEL = const struct AcceleratorResource*;
using HBRUSH = uintptr_t;
using HICON = uintptr_t;
using HCURSOR = uintptr_t;
using HMENU = uintptr_t;
using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BOOL = int;
using ATOM = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WCHAR = char16_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

struct POINT { int32_t x; int32_t y; };
struct RECT { int32_t left; int32_t top; int32_t right; int32_t bottom; };

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG { HWND hwnd; UINT message; WPARAM wParam; LPARAM lParam; DWORD time; POINT pt; };

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;           // resource id of the icon
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const WCHAR* lpszMenuName;
  const WCHAR* lpszClassName;
};

struct PAINTSTRUCT { HDC hdc; BOOL fErase; RECT rcPaint; };

// Messages.
constexpr UINT WM_CREATE = 1, WM_DESTROY = 2, WM_ACTIVATE = 6, WM_PAINT = 15, WM_CLOSE = 16,
               WM_QUIT = 18, WM_ERASEBKGND = 20, WM_SETTINGCHANGE = 26, WM_KEYDOWN = 256, WM_KEYUP = 257,
               WM_CHAR = 258, WM_INITDIALOG = 272, WM_COMMAND = 273, WM_TIMER = 275, WM_LBUTTONDOWN = 513,
               WM_LBUTTONUP = 514;
constexpr WPARAM WA_INACTIVE = 0;

// Window styles and the rest of the constants the program passes.
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002;
constexpr int WHITE_BRUSH = 0;
constexpr int SW_SHOW = 5, SW_SHOWNORMAL = 1;
constexpr UINT DT_CENTER = 0x01, DT_VCENTER = 0x04, DT_SINGLELINE = 0x20;
constexpr UINT MB_OK = 0, MB_YESNO = 4;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;

// Virtual-key codes of the desktop keyboard that the accelerator table names.
constexpr int VK_BACK = 0x08, VK_RETURN = 0x0D, VK_CONTROL = 0x11, VK_ESCAPE = 0x1B, VK_LEFT = 0x25,
              VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;

// Resource ids are passed as integers through text pointers, as on the handheld.
inline const WCHAR* MAKEINTRESOURCE(int id) { return reinterpret_cast<const WCHAR*>(static_cast<uintptr_t>(static_cast<uint16_t>(id))); }
inline WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }

// Windows and classes.
ATOM RegisterClass(const WNDCLASS* windowClass);
HWND CreateWindowEx(DWORD exStyle, const WCHAR* className, const WCHAR* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND FindWindow(const WCHAR* className, const WCHAR* title);
BOOL SetForegroundWindow(HWND window);  // a handle with its lowest bit set also brings owned windows
BOOL ShowWindow(HWND window, int showState);
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
uintptr_t GetStockObject(int object);

// Messages.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HACCEL LoadAccelerators(HINSTANCE instance, const WCHAR* name);
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);

// Painting.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
int DrawText(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format);

// Timers and time.
UINT SetTimer(HWND window, UINT id, UINT periodMs, void* timerProc);
BOOL KillTimer(HWND window, UINT id);
DWORD GetTickCount();
// The high-resolution counter beside the tick: counts since the device started, QueryPerformanceFrequency
// counts per second. It reads the same clock as GetTickCount (the virtual time under a virtual clock).
struct LARGE_INTEGER { int64_t QuadPart; };
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Message boxes, strings, dialogs.
int MessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
int LoadString(HINSTANCE instance, UINT id, WCHAR* buffer, int bufferMax);
intptr_t DialogBoxParam(HINSTANCE instance, const WCHAR* templateName, HWND owner, DLGPROC proc, LPARAM init);
BOOL EndDialog(HWND dialog, intptr_t result);

// The shell: menu bar, full-screen switch, dialog sizing, settings changes.
struct SHMENUBARINFO {
  DWORD cbSize;          // the device's record is 32 bytes; callers store 32
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;       // menu-bar description resource
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;           // out: the menu bar's window
};
struct SHINITDLGINFO { DWORD dwMask; HWND hDlg; DWORD dwFlags; };
struct SHACTIVATEINFO { DWORD cbSize; HWND hwndLastFocus; UINT fSipUp : 1; UINT fSipOnDeactivation : 1;
                        UINT fActive : 1; UINT fReserved : 29; };
constexpr DWORD SHFS_SHOWTASKBAR = 0x01, SHFS_HIDETASKBAR = 0x02, SHFS_SHOWSIPBUTTON = 0x04,
                SHFS_HIDESIPBUTTON = 0x08, SHFS_SHOWSTARTICON = 0x10, SHFS_HIDESTARTICON = 0x20;
constexpr DWORD SHIDIM_FLAGS = 0x01;
constexpr DWORD SHIDIF_DONEBUTTON = 0x01, SHIDIF_FULLSCREENNOMENUBAR = 0x04 /* sized to the full screen */,
                SHIDIF_SIPDOWN = 0x08;

BOOL SHCreateMenuBar(SHMENUBARINFO* info);
BOOL SHFullScreen(HWND window, DWORD flags);
BOOL SHInitDialog(SHINITDLGINFO* info);
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

// Files. Paths are the handheld's ("\Program Files\Quorvane\bull.3ds").
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD FILE_SHARE_READ = 0x00000001u;
constexpr DWORD OPEN_EXISTING = 3, OPEN_ALWAYS = 4;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
HANDLE CreateFile(const WCHAR* path, DWORD access, DWORD share, void* security, DWORD disposition,
                  DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped);
BOOL CloseHandle(HANDLE file);
