// Start-up and the message loop: one copy of the program, one main window, accelerator table 3.
#include "app/app.h"
#include "app/resource_ids.h"
#include "platform/gapi.h"
#include "platform/services.h"

// Starts the program, keeps it to one running copy and pumps messages until the window is gone.
// RunApplication calls StartInstance, which looks for a running copy, creates the window and opens
// the display and keys, then loops. These globals are shared with the window procedure. The order
// matters: instanceHandle is set before CreateWindowEx, since WM_CREATE arrives inside that call
// and its handler loads the menu bar through instanceHandle and stores the result in menuBar.
HINSTANCE instanceHandle = nullptr;
HWND menuBar = nullptr;
SHACTIVATEINFO settingsChangeInfo{};

namespace {
constexpr int kMenuBarHeight = 26;
}

ATOM RegisterMainWindowClass(HINSTANCE instance, const WCHAR* className) {
  WNDCLASS windowClass{};
  // A change of width or height repaints the whole client area, which the text centred by the
  // paint handler needs.
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = IDI_APPICON;
  windowClass.hCursor = 0;
  windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = className;
  return RegisterClass(&windowClass);
}

BOOL StartInstance(HINSTANCE instance, int showState) {
  instanceHandle = instance;
  WCHAR className[kLoadTextChars] = {};
  WCHAR title[kLoadTextChars] = {};
  LoadText(instance, IDS_CLASSNAME, className);
  LoadText(instance, IDS_TITLE, title);

  // A copy already running comes to the front, together with its owned windows, and this one ends.
  HWND running = FindWindow(className, title);
  if (running != nullptr) {
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1u));
    return FALSE;
  }

  RegisterMainWindowClass(instance, className);
  HWND window = CreateWindowEx(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, 0, instance, nullptr);
  if (window == nullptr) return FALSE;

  // Leave the bottom rows to the menu bar.
  RECT rect{};
  GetWindowRect(window, &rect);
  rect.bottom -= kMenuBarHeight;
  // WM_CREATE has already run, so menuBar tells whether a bar exists; without one the window keeps
  // its full height.
  if (menuBar != nullptr) MoveWindow(window, rect.left, rect.top, rect.right, rect.bottom, FALSE);

  ShowWindow(window, showState);
  UpdateWindow(window);

  if (GXOpenDisplay(window, GX_FULLSCREEN) == 0) return FALSE;
  GXOpenInput();
  DisplayInfo = GXGetDisplayProperties();
  // Hardware keys are matched against KeyMap, so it is filled before the message loop starts.
  KeyMap = GXGetDefaultKeys(GX_NORMALKEYS);
  return TRUE;
}

int RunApplication(HINSTANCE instance, int showState) {
  if (!StartInstance(instance, showState)) return 0;
  HACCEL accelerators = LoadAccelerators(instance, MAKEINTRESOURCE(IDR_ACCELERATORS));
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) {
    // A translated key has already been sent as WM_COMMAND; dispatching it too would deliver it
    // twice.
    if (!TranslateAccelerator(msg.hwnd, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

HWND CreateMenuBar(HWND window) {
  SHMENUBARINFO info{};
  info.cbSize = 32;  // the device's record size
  info.hwndParent = window;
  info.dwFlags = 0;
  info.nToolBarId = IDR_MENU;
  info.hInstRes = instanceHandle;
  info.nBmpId = 0;
  info.cBmpImages = 0;
  if (!SHCreateMenuBar(&info)) return nullptr;
  return info.hwndMB;
}
