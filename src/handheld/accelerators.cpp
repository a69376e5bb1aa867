// Keyboard translation: accelerator tables and key-to-character translation.
//
// An accelerator entry with FVIRTKEY matches a WM_KEYDOWN of its virtual key when the Ctrl state of
// that message is exactly what FCONTROL asks for; a match is sent to the window at once as
// WM_COMMAND with the command in the low word and 1 (from an accelerator) in the high word.
#include "handheld/messages.h"
#include "platform/resources.h"

HACCEL LoadAccelerators(HINSTANCE instance, const WCHAR* name) {
  return FindAcceleratorResource(instance, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)));
}

int TranslateAccelerator(HWND window, HACCEL table, MSG* msg) {
  if (table == nullptr || msg == nullptr || table->entries == nullptr) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN;
  const bool character = msg->message == WM_CHAR;
  if (!keyDown && !character) return 0;
  const bool ctrl = handheld::CtrlHeldForCurrentMessage();
  for (size_t i = 0; i < table->entryCount; ++i) {
    const AcceleratorEntry& entry = table->entries[i];
    const bool virtualKey = (entry.flags & FVIRTKEY) != 0;
    if (virtualKey != keyDown || entry.key != (msg->wParam & 0xFFFF)) continue;
    if (virtualKey && ((entry.flags & FCONTROL) != 0) != ctrl) continue;
    SendMessage(window, WM_COMMAND, (uintptr_t{1} << 16) | entry.command, 0);
    return 1;
  }
  return 0;
}

// Letters, digits, space, Enter, Escape and Backspace make characters; with Ctrl a letter makes its
// control character. The hardware keys make none.
BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  const auto key = static_cast<unsigned>(msg->wParam & 0xFFFF);
  const bool ctrl = handheld::CtrlHeldForCurrentMessage();
  unsigned character = 0;
  if (key >= 'A' && key <= 'Z') {
    character = ctrl ? key - 'A' + 1 : key - 'A' + 'a';
  } else if ((key >= '0' && key <= '9') || key == ' ') {
    character = ctrl ? 0 : key;
  } else if (key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK) {
    character = key;
  }
  if (character == 0) return FALSE;
  handheld::PostWithCtrl(msg->hwnd, WM_CHAR, character, msg->lParam, ctrl);
  return TRUE;
}
