// The program every front end runs on the handheld: the benchmark's entry on its resource module,
// shown as a desktop shows a new program. Called on the handheld's thread (StartDevice's `program`).
#pragma once
#include "app/app.h"

namespace frontend {

inline int RunProgram() { return RunApplication(AppInstance(), SW_SHOW); }

}  // namespace frontend
