// The loaders' single-read file access through the platform's file services.
#include "engine3d/device_file.h"

#include "platform/wince.h"

DeviceFileResult ReadDeviceFile(const char16_t* path, uint8_t* buffer, uint32_t capacity, uint32_t* bytesRead) {
  *bytesRead = 0;
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return DeviceFileResult::OpenFailed;
  DWORD got = 0;
  if (buffer == nullptr || ReadFile(file, buffer, capacity, &got, nullptr) == FALSE) got = 0;
  // A read never reports more than it was asked for; the clamp keeps the callers' bounds true anyway.
  *bytesRead = got > capacity ? capacity : got;
  return CloseHandle(file) == FALSE ? DeviceFileResult::CloseFailed : DeviceFileResult::Read;
}
