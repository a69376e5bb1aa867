// Controls of the graphics layer that only tests use (the fixture in tests/support/fresh_device.h).
#pragma once

// Forgets the saved screen copy, so that the next SaveOrRestoreScreen takes a new one (the program
// itself keeps its copy to the end).
void ResetScreenSnapshotForTests();
