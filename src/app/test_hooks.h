// Controls of the shell that only tests use (the fixture in tests/support/fresh_device.h).
#pragma once

// Puts the shell's globals back to their start-up values (tests run several programs in one process).
void ResetApplicationForTests();
