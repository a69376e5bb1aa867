// The web build has no libpng (it has no offline WebAssembly build): its encoder makes no PNG, which
// every caller takes as a failed write. The page never needs one from here; it saves its screenshots
// through the canvas, whose pixels are widened exactly as a PNG's are (png_writer.h).
#include "frontend/png_writer.h"

namespace frontend {

std::string EncodePng(const handheld::Screen&) { return {}; }

}  // namespace frontend
