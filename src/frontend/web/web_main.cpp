// The web page's program: the emulated handheld and the page's front end (page_program.h), bound to
// the page's script (page.js) through the functions below. Each is called on the browser's main
// thread and returns at once; a returned string or pixel buffer stays valid until that function is
// called again. The device's files are packed beside the program and mounted at /device.
//
// - qv_facts(): what the page needs to know of the program (page_facts.h): the screen's size, the
//   values below by name, the buttons, the key map, the profiles. Read once, when the program has loaded.
// - qv_request(query): the address's query (page_query.h): starts the program, or a bench, once per
//   page; returns "" or the one line that says what is wrong with it.
// - qv_device(): the display profile the request chose.
// - qv_address(bench, device): the query that runs the bench (bench != 0) or the program on `device`.
// - qv_key(key, ctrl, alt, repeat): a KeyboardEvent.key; returns what it means (KeyAction::Kind,
//   facts.actions): the handheld's keys went to it; full screen, key map and screenshot are the page's.
// - qv_button(n): a hardware button, n = its facts.buttons[].key.
// - qv_tap(x, y): the stylus at a screen pixel.
// - qv_pad_held(pressed, x, y): what one gamepad of the standard mapping holds (pad_standard.h), as a
//   mask of the pad's controls; qv_pad(held, nowMs): what all pads hold together now, polled once per
//   display refresh (gamepad.js): each control stands for the key the key map gives it, and held, it
//   repeats as that key does.
// - qv_frame(nowMs): the screen's RGBA pixels (8 bits per channel, as the PNG screenshots widen RGB565)
//   when a new screen arrived, else null.
// - qv_state(): PageState (facts.states); qv_progress() and qv_error() the lines that go with it.
// - qv_result(): "" or, once per finished bench, {"ok", "error", "json" (the --json document's text),
//   "caption" (the profile, clock and runs), "headings" (the table's two), "rows": [{"text",
//   "precise"}] (the seven results as the table shows them, with several runs the precise median, its
//   spread and range)}.
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "frontend/core/program.h"
#include "engine3d/loader_3ds.h"
#include "frontend/png_writer.h"
#include "frontend/web/dom_keys.h"
#include "frontend/web/page_facts.h"
#include "frontend/web/page_program.h"
#include "frontend/web/page_query.h"
#include "frontend/web/pad_standard.h"

namespace {

webpage::PageProgram& Page() {
  static webpage::PageProgram* page = new webpage::PageProgram("/device", frontend::RunProgram);  // lives as long as the page
  return *page;
}

// The address's request, once qv_request has read it.
webpage::PageRequest& Request() {
  static webpage::PageRequest request;
  return request;
}

const char* Keep(std::string* slot, std::string text) {
  *slot = std::move(text);
  return slot->c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* qv_facts() {
  static std::string text;
  return Keep(&text, webpage::PageFacts());
}

EMSCRIPTEN_KEEPALIVE const char* qv_request(const char* query) {
  static std::string error;
  webpage::PageRequest request;
  std::string line;
  if (!webpage::ParsePageQuery(query, &request, &line)) return Keep(&error, line);
  Request() = request;
  const bool taken = request.bench ? Page().Bench(request.options) : Page().Start(request.options.device);
  return Keep(&error, taken ? "" : "the page has run its program already: load the page again");
}

EMSCRIPTEN_KEEPALIVE const char* qv_device() { return Request().options.device.c_str(); }

EMSCRIPTEN_KEEPALIVE const char* qv_address(int bench, const char* device) {
  static std::string text;
  return Keep(&text, webpage::PageQuery(bench != 0, device));
}

EMSCRIPTEN_KEEPALIVE int qv_key(const char* key, int ctrl, int alt, int repeat) {
  return static_cast<int>(Page().Key(webpage::FromDom(key, ctrl != 0, alt != 0, repeat != 0)).kind);
}

EMSCRIPTEN_KEEPALIVE void qv_button(int button) {
  if (button >= 0 && button < handheld::kHardwareKeys) Page().Button(static_cast<handheld::Key>(button));
}

EMSCRIPTEN_KEEPALIVE void qv_tap(int x, int y) { Page().Tap(x, y); }

EMSCRIPTEN_KEEPALIVE unsigned qv_pad_held(unsigned pressed, double x, double y) {
  return webpage::StandardPadHeld(pressed, x, y);
}

EMSCRIPTEN_KEEPALIVE void qv_pad(unsigned held, double nowMs) {
  static frontend::PadRepeat repeat;
  for (const frontend::PressedKey& press : repeat.Update(held, nowMs)) Page().Key(press);
}

EMSCRIPTEN_KEEPALIVE const uint8_t* qv_frame(double nowMs) {
  static handheld::Screen screen;
  static std::vector<uint8_t> rgba(size_t{handheld::kScreenPixels} * 4);
  if (!Page().PollFrame(nowMs, &screen)) return nullptr;
  for (size_t i = 0; i < screen.size(); ++i) {
    const frontend::Rgb8 c = frontend::WidenRgb565(screen[i]);
    rgba[i * 4] = c.r;
    rgba[i * 4 + 1] = c.g;
    rgba[i * 4 + 2] = c.b;
    rgba[i * 4 + 3] = 255;
  }
  return rgba.data();
}

EMSCRIPTEN_KEEPALIVE int qv_state() { return static_cast<int>(Page().State()); }

EMSCRIPTEN_KEEPALIVE const char* qv_progress() {
  static std::string text;
  return Keep(&text, Page().Progress());
}

EMSCRIPTEN_KEEPALIVE const char* qv_error() {
  static std::string text;
  return Keep(&text, Page().Error());
}

EMSCRIPTEN_KEEPALIVE const char* qv_result() {
  static std::string text;
  webpage::BenchResult result;
  if (!Page().TakeBenchResult(&result)) return Keep(&text, "");
  nlohmann::json out = {{"ok", result.ok},           {"error", result.error},       {"json", result.json},
                        {"caption", result.caption}, {"headings", result.headings}};
  nlohmann::json& rows = out["rows"] = nlohmann::json::array();
  if (result.ok) {
    for (const batch::TableRow& row : result.rows)
      rows.push_back({{"text", row.text}, {"precise", batch::PreciseCell(row)}, {"cpu", row.cpu}});
  }
  return Keep(&text, out.dump());
}

}  // extern "C"

// The runtime stays after main returns (EXIT_RUNTIME=0): the page's script drives the program.
int main() {
  InitFieldScratch();
  return 0;
}
