// The main window's message handler. 2D tests and the summary run to their end inside the handler of
// the command that starts them; the 3D test and the explorer's animation advance one step per timer
// tick. While the 3D test runs, only its own timer's ticks (102) reach it, so that another timer
// running beside it (the explorer's tree, 101) cannot add frames to its score; the other ticks are
// dropped meanwhile, so the tree does not draw over the model, and the animation goes on after.
#include "app/app.h"
#include "app/resource_ids.h"
#include "app/test_hooks.h"
#include "bench/explorer.h"
#include "bench/tests2d.h"
#include "bench/tree.h"
#include "bench/test3d.h"
#include "platform/gapi.h"
#include "platform/services.h"

namespace {

bool explorerPrepared = false;

constexpr int kSecondLineOffset = 170;
constexpr UINT kCentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;  // 37

const char kExtraFeaturesText[] =
    "You can move around the computer generated graphics with the keypad, and zoom in or out with the "
    "buttons. To start press the C button";
const char kIpaqIssuesText[] =
    "The screen will not clean up properly on iPAQs. Sorry but I can't spend any more time to make this "
    "work on the iPAQ. You will also notice flickering in the fractal test. I really don't know why but my "
    "guess is that this has something to do with the iPAQ video driver. Please check the readme.txt for more "
    "info";

void Paint(HWND window) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  RECT first{};
  RECT second{};
  GetClientRect(window, &first);
  GetClientRect(window, &second);
  second.top += kSecondLineOffset;
  WCHAR text[kLoadTextChars] = {};
  LoadText(instanceHandle, IDS_BANNER, text);
  DrawText(dc, text, -1, &first, kCentredLine);
  LoadText(instanceHandle, IDS_WEB_ADDRESS, text);
  DrawText(dc, text, -1, &second, kCentredLine);
  EndPaint(window, &paint);
}

// Hardware keys, matched in this order; the first match decides (B before A).
LRESULT HandleKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const int16_t code = static_cast<int16_t>(LOWORD(wParam));
  const int16_t explorerKeys[] = {KeyMap.upKey, KeyMap.downKey, KeyMap.leftKey, KeyMap.rightKey,
                                  KeyMap.bKey,  KeyMap.aKey,    KeyMap.cKey};
  for (int16_t key : explorerKeys) {
    if (code == key) {
      HandleExplorerKey(window, key);
      return 0;
    }
  }
  if (code == KeyMap.startKey) {
    SendMessage(window, WM_CLOSE, 0, 0);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT HandleCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDM_CLOSE:
      SendMessage(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
      SendMessage(window, WM_CLOSE, 0, 0);
      return 0;
    case IDM_ABOUT:
      DialogBoxParam(instanceHandle, MAKEINTRESOURCE(IDD_ABOUT), window, AboutDialogProc, 0);
      return 0;
    case IDM_DISPLAY_TEST:
      RunDisplayTest(window);
      return 0;
    case IDM_EXIT:
      SendMessage(window, WM_CLOSE, 0, 0);
      return 0;
    case IDM_FLOAT_TEST:
      RunFloatTests(window);
      return 0;
    case IDM_INTEGER_TEST:
      RunIntegerTest(window);
      return 0;
    case IDM_EXTRA_FEATURES:
      ShowInfoBox(window, kExtraFeaturesText);
      return 0;
    case IDM_FLICKER_TEST:
      RunFlickerTest(window);
      return 0;
    case IDM_3D_TEST:
      Start3DTest(window);
      return 0;
    case IDM_IPAQ_ISSUES:
      ShowInfoBox(window, kIpaqIssuesText);
      return 0;
    case IDM_RESULTS_SUMMARY:
      ShowResultSummary();
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!explorerPrepared) {
    explorerPrepared = true;
    PrepareExplorer();
  }
  switch (message) {
    case WM_CREATE:
      menuBar = CreateMenuBar(window);
      BuildSinTable();
      BuildCosTable();
      return 0;
    case WM_DESTROY:
      if (menuBar != nullptr) DestroyWindow(menuBar);
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_SETTINGCHANGE:
      SHHandleWMSettingChange(window, wParam, lParam, &settingsChangeInfo);
      return 0;
    case WM_KEYDOWN:
      return HandleKey(window, message, wParam, lParam);
    case WM_COMMAND:
      return HandleCommand(window, message, wParam, lParam);
    case WM_TIMER:
      if (Scene3D.running) {
        if (wParam == kTimer3D) Step3DTest(window);
      } else {
        ExplorerTick();
      }
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void ResetApplicationForTests() {
  explorerPrepared = false;
  instanceHandle = nullptr;
  menuBar = nullptr;
  settingsChangeInfo = SHACTIVATEINFO{};
}
