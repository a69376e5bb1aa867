// The program's facts for the page (see page_facts.h), built from the tables that state them.
#include "frontend/web/page_facts.h"

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/resource_ids.h"
#include "frontend/hardware_keys.h"
#include "frontend/key_map.h"
#include "frontend/web/page_program.h"
#include "frontend/window_keys.h"
#include "platform/resources.h"

namespace webpage {
namespace {

using Json = nlohmann::ordered_json;
using Kind = frontend::KeyAction::Kind;

const char* NameOf(PageState state) {
  switch (state) {
    case PageState::Idle: return "idle";
    case PageState::Running: return "running";
    case PageState::Benchmarking: return "benchmarking";
    case PageState::Closed: return "closed";
    case PageState::Failed: return "failed";
  }
  // Reached only by a value outside the enumerators. With no default case, a compiler can warn
  // when a new state lacks its name.
  return "";
}

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::Nothing: return "nothing";
    case Kind::Key: return "key";
    case Kind::Ctrl: return "ctrl";
    case Kind::FullScreen: return "fullScreen";
    case Kind::ShowKeyMap: return "keyMap";
    case Kind::Screenshot: return "screenshot";
  }
  return "";
}

// Every value of an enum whose values run from 0 to `last`, by name.
template <typename Enum>
Json Names(Enum last) {
  // The enum's type picks the NameOf overload. A value without a name would land under the key "",
  // and two such values would overwrite each other.
  Json names = Json::object();
  for (int i = 0; i <= static_cast<int>(last); ++i) names[NameOf(static_cast<Enum>(i))] = i;
  return names;
}

Json CtrlLetters() {
  Json letters = Json::array();
  // Without a table the array stays empty, and the page is then told of no Ctrl letters.
  if (const AcceleratorResource* table = FindAcceleratorResource(AppInstance(), IDR_ACCELERATORS)) {
    for (size_t i = 0; i < table->entryCount; ++i) {
      const AcceleratorEntry& entry = table->entries[i];
      // Entries without Ctrl, or for keys other than letters, are skipped. The page gets lower
      // case: 'Q' is 16 past 'A', which gives "q".
      if ((entry.flags & FCONTROL) && entry.key >= 'A' && entry.key <= 'Z')
        letters.push_back(std::string(1, static_cast<char>(entry.key - 'A' + 'a')));
    }
  }
  return letters;
}

// `name` has to match a display profile's name exactly, as that is how PlainProfileWords finds the
// row.
struct PlainWords {
  std::string_view name;
  const char* label;
  const char* plain;
};

// The four ways the handheld's memory may hold its screen, as a visitor reads them.
constexpr PlainWords kPlainWords[] = {
    {"portrait565", "Upright, 16-bit colour (usual)",
     "The usual handheld: an upright 240 \u00d7 320 screen, 65,536 colours, stored row by row from the top."},
    {"rotated565", "Sideways memory, 16-bit colour",
     "A landscape 320 \u00d7 240 memory read sideways, as on handhelds whose panel is turned: "
     "every pixel the program draws lands in another place."},
    {"portrait555", "Upright, 15-bit colour",
     "An upright 240 \u00d7 320 screen with 32,768 colours: green has one bit less, so shades round a little."},
    {"inverted565", "Upside-down memory, 16-bit colour",
     "An upright 240 \u00d7 320 screen whose memory holds the bottom row first."},
};

}  // namespace

// The table is tried first, then the device's own list. A profile renamed in only one place
// therefore loses its plain words quietly and shows its name and description; a name unknown to
// both comes back with an empty sentence.
ProfileWords PlainProfileWords(std::string_view name) {
  for (const PlainWords& words : kPlainWords)
    if (words.name == name) return {words.label, words.plain};
  const handheld::DisplayProfile* profile = handheld::FindDisplayProfile(std::string(name));
  return {std::string(name), profile ? profile->description : ""};
}

// Each part is built afresh from the program's tables on every call, and the ordered JSON type
// keeps the keys in the order they are added here.
std::string PageFacts() {
  Json facts;
  facts["screen"] = {{"width", handheld::kScreenWidth}, {"height", handheld::kScreenHeight}};
  // Names() stops at the value given, so Failed here and Screenshot below must remain the last of
  // their enums; one added after them would be missing from the page's facts.
  facts["states"] = Names(PageState::Failed);
  facts["actions"] = Names(Kind::Screenshot);
  // ordered_json keeps its members in a vector, so adding another key to `facts` can move them and
  // leave this reference dangling. Each array is therefore filled before the next key is added,
  // and the same holds for `keyMap` and `profiles`.
  Json& buttons = facts["buttons"] = Json::array();
  for (const frontend::HardwareKeyName& name : frontend::kHardwareKeyNames) {
    buttons.push_back({{"key", static_cast<int>(name.key)},
                       {"word", name.word},
                       {"label", name.label},
                       {"symbol", name.symbol},
                       {"arrow", name.arrow}});
  }
  facts["ctrlLetters"] = CtrlLetters();
  Json& keyMap = facts["keyMap"] = Json::array();
  for (const frontend::KeyMapEntry& line : frontend::KeyMapLines(frontend::KeyMapOf::Page))
    keyMap.push_back({{"keys", line.keys}, {"action", line.action}});
  Json& profiles = facts["profiles"] = Json::array();
  for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) {
    const ProfileWords words = PlainProfileWords(profile.name);
    profiles.push_back({{"name", profile.name}, {"description", profile.description}, {"label", words.label}, {"plain", words.plain}});
  }
  // Throws if any string is not valid UTF-8, so the labels and descriptions in the tables must be.
  return facts.dump();
}

}  // namespace webpage
