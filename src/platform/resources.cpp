// Look-ups in a program's resource module, by id.
#include "platform/resources.h"

namespace {
// Linear scan in table order: the first record with the wanted id wins, so a later duplicate is
// never reached. A null table counts as empty, whatever count says. The result points into the
// module's own table, so the caller has nothing to free.
template <typename Record>
const Record* FindById(const Record* records, size_t count, uint32_t id) {
  if (records == nullptr) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (records[i].id == id) return &records[i];
  }
  return nullptr;
}
}  // namespace

// A null instance gives null before its fields are read; the look-ups below guard the same way.
const StringResource* FindStringResource(HINSTANCE instance, uint32_t id) {
  return instance ? FindById(instance->strings, instance->stringCount, id) : nullptr;
}
const MenuResource* FindMenuResource(HINSTANCE instance, uint32_t id) {
  return instance ? FindById(instance->menus, instance->menuCount, id) : nullptr;
}
const MenuBarResource* FindMenuBarResource(HINSTANCE instance, uint32_t id) {
  return instance ? FindById(instance->menuBars, instance->menuBarCount, id) : nullptr;
}
const AcceleratorResource* FindAcceleratorResource(HINSTANCE instance, uint32_t id) {
  return instance ? FindById(instance->accelerators, instance->acceleratorCount, id) : nullptr;
}
const DialogResource* FindDialogResource(HINSTANCE instance, uint32_t id) {
  return instance ? FindById(instance->dialogs, instance->dialogCount, id) : nullptr;
}
// Icon ids are looked up here too.
const BitmapResource* FindBitmapResource(HINSTANCE instance, uint32_t id) {
  return instance ? FindById(instance->bitmaps, instance->bitmapCount, id) : nullptr;
}
