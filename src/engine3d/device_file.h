// One read of a device file into a caller's buffer, the way both loaders open their files: read access,
// shared for reading, open-always (a missing file in an existing folder is created empty).
#pragma once
#include <cstddef>
#include <cstdint>

enum class DeviceFileResult { OpenFailed, CloseFailed, Read };

// Reads at most `capacity` bytes with a single ReadFile; *bytesRead is what arrived (0 on a failed read).
DeviceFileResult ReadDeviceFile(const char16_t* path, uint8_t* buffer, uint32_t capacity, uint32_t* bytesRead);
