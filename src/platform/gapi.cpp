// The system's copies of GAPI's display and key records, filled once at start-up.
#include "platform/gapi.h"

GXDisplayProperties DisplayInfo{};
GXKeyList KeyMap{};
