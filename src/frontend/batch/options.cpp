// Command-line parsing: one table of options, each with the commands it belongs to and a setter
// that checks its value.
#include "frontend/batch/options.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace batch {
namespace {

enum : unsigned { kWindow = 1, kBench = 2, kScript = 4, kMesh = 8, kEvery = 15 };

unsigned CommandBit(Command command) {
  switch (command) {
    case Command::Window: return kWindow;
    case Command::Bench: return kBench;
    case Command::Script: return kScript;
    case Command::MeshInfo: return kMesh;
  }
  return kWindow;
}

const char* CommandName(Command command) {
  switch (command) {
    case Command::Window: return "the window";
    case Command::Bench: return "bench";
    case Command::Script: return "script";
    case Command::MeshInfo: return "mesh-info";
  }
  return "";
}

// Sets the option from its value (empty for flags); false with the reason in *error.
using Setter = std::function<bool(Options*, const std::string& value, std::string* error)>;

struct OptionRule {
  const char* longName;  // without "--"
  char shortName;        // 0: none
  bool takesValue;
  unsigned commands;
  Setter set;
};

bool WholeNumber(const std::string& value, int low, int high, int* out, std::string* error) {
  int parsed = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || parsed < low || parsed > high) {
    *error = "'" + value + "' is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  *out = parsed;
  return true;
}

bool NonEmpty(const std::string& value, std::string* target, std::string* error) {
  if (value.empty()) {
    *error = "needs a file or folder name";
    return false;
  }
  *target = value;
  return true;
}

const std::vector<OptionRule>& OptionTable() {
  static const std::vector<OptionRule> table = {
      {"help", 'h', false, kEvery, [](Options* o, const std::string&, std::string*) { return o->help = true; }},
      {"version", 'V', false, kEvery, [](Options* o, const std::string&, std::string*) { return o->version = true; }},
      {"list-keys", 0, false, kEvery, [](Options* o, const std::string&, std::string*) { return o->listKeys = true; }},
      {"list-devices", 0, false, kEvery,
       [](Options* o, const std::string&, std::string*) { return o->listDevices = true; }},
      {"device-root", 0, true, kEvery,
       [](Options* o, const std::string& v, std::string* e) { return NonEmpty(v, &o->deviceRoot, e); }},
      {"device", 0, true, kEvery,
       [](Options* o, const std::string& v, std::string* e) {
         if (!handheld::FindDisplayProfile(v)) {
           *e = "unknown device '" + v + "' (see --list-devices)";
           return false;
         }
         o->device = v;
         return true;
       }},
      {"scale", 's', true, kWindow,
       [](Options* o, const std::string& v, std::string* e) { return WholeNumber(v, 1, 16, &o->scale, e); }},
      {"fullscreen", 'f', false, kWindow,
       [](Options* o, const std::string&, std::string*) { return o->fullscreen = true; }},
      {"capture-dir", 0, true, kWindow,
       [](Options* o, const std::string& v, std::string* e) { return NonEmpty(v, &o->captureDir, e); }},
      {"runs", 'r', true, kBench,
       [](Options* o, const std::string& v, std::string* e) { return WholeNumber(v, 1, 100000, &o->runs, e); }},
      {"warmup", 'w', true, kBench,
       [](Options* o, const std::string& v, std::string* e) { return WholeNumber(v, 0, 100000, &o->warmup, e); }},
      {"flicker-answer", 0, true, kBench,
       [](Options* o, const std::string& v, std::string* e) {
         if (v != "yes" && v != "no") {
           *e = "'" + v + "' is not yes or no";
           return false;
         }
         o->flickerYes = v == "yes";
         return true;
       }},
      {"json", 0, true, kBench, [](Options* o, const std::string& v, std::string* e) { return NonEmpty(v, &o->json, e); }},
      {"csv", 0, true, kBench, [](Options* o, const std::string& v, std::string* e) { return NonEmpty(v, &o->csv, e); }},
      {"baseline", 0, true, kBench,
       [](Options* o, const std::string& v, std::string* e) { return NonEmpty(v, &o->baseline, e); }},
      {"progress", 0, true, kBench,
       [](Options* o, const std::string& v, std::string* e) {
         if (v == "auto") o->progress = Progress::Auto;
         else if (v == "always") o->progress = Progress::Always;
         else if (v == "never") o->progress = Progress::Never;
         else {
           *e = "'" + v + "' is not auto, always or never";
           return false;
         }
         return true;
       }},
      {"screenshot", 0, true, kBench,
       [](Options* o, const std::string& v, std::string* e) { return NonEmpty(v, &o->screenshot, e); }},
      {"window", 0, false, kBench, [](Options* o, const std::string&, std::string*) { return o->window = true; }},
      {"clock", 0, true, kBench | kScript,
       [](Options* o, const std::string& v, std::string* e) {
         if (v == "real") o->clock = handheld::ClockKind::Real;
         else if (v == "virtual") o->clock = handheld::ClockKind::Virtual;
         else {
           *e = "'" + v + "' is not real or virtual";
           return false;
         }
         return true;
       }},
      {"dump-frames", 0, true, kBench | kScript,
       [](Options* o, const std::string& v, std::string* e) { return NonEmpty(v, &o->dumpFrames, e); }},
      {"dump-format", 0, true, kBench | kScript,
       [](Options* o, const std::string& v, std::string* e) {
         if (v == "raw") o->dumpFormat = DumpFormat::Raw;
         else if (v == "png") o->dumpFormat = DumpFormat::Png;
         else {
           *e = "'" + v + "' is not raw or png";
           return false;
         }
         return true;
       }},
  };
  return table;
}

const OptionRule* FindLong(std::string_view name) {
  for (const OptionRule& rule : OptionTable())
    if (name == rule.longName) return &rule;
  return nullptr;
}

const OptionRule* FindShort(char name) {
  for (const OptionRule& rule : OptionTable())
    if (rule.shortName == name) return &rule;
  return nullptr;
}

std::string Spelling(const OptionRule& rule) { return std::string("--") + rule.longName; }

}  // namespace

const std::vector<TestId>& TestIds() {
  static const std::vector<TestId> ids(std::begin(kBenchTests), std::end(kBenchTests));
  return ids;
}

const TestId* FindTest(std::string_view name) {
  for (const TestId& id : TestIds())
    if (name == id.name) return &id;
  return nullptr;
}

bool ParseCommandLine(const std::vector<std::string>& args, Options* out, std::string* error) {
  *out = Options{};
  std::vector<const OptionRule*> used;
  std::vector<std::string> operands;
  bool commandChosen = false;
  bool optionsEnded = false;

  auto apply = [&](const OptionRule& rule, const std::string& value) {
    std::string why;
    if (!rule.set(out, value, &why)) {
      *error = Spelling(rule) + ": " + why;
      return false;
    }
    used.push_back(&rule);
    return true;
  };
  auto operand = [&](const std::string& word) {
    if (!commandChosen && operands.empty()) {
      commandChosen = true;
      if (word == "bench") return out->command = Command::Bench, true;
      if (word == "script") return out->command = Command::Script, true;
      if (word == "mesh-info") return out->command = Command::MeshInfo, true;
      *error = "unknown command '" + word + "' (commands: bench, script, mesh-info)";
      return false;
    }
    operands.push_back(word);
    return true;
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      if (!operand(arg)) return false;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg[1] == '-') {
      size_t equals = arg.find('=');
      std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionRule* rule = FindLong(name);
      if (!rule) {
        *error = "unknown option '--" + name + "'";
        return false;
      }
      std::string value;
      if (rule->takesValue) {
        if (equals != std::string::npos) {
          value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          *error = Spelling(*rule) + " needs a value";
          return false;
        }
      } else if (equals != std::string::npos) {
        *error = Spelling(*rule) + " takes no value";
        return false;
      }
      if (!apply(*rule, value)) return false;
      continue;
    }
    // One or more short options: -fV, -r3, -r 3.
    for (size_t at = 1; at < arg.size(); ++at) {
      const OptionRule* rule = FindShort(arg[at]);
      if (!rule) {
        *error = std::string("unknown option '-") + arg[at] + "'";
        return false;
      }
      if (!rule->takesValue) {
        if (!apply(*rule, "")) return false;
        continue;
      }
      std::string value;
      if (at + 1 < arg.size()) {
        value = arg.substr(at + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        *error = Spelling(*rule) + " needs a value";
        return false;
      }
      if (!apply(*rule, value)) return false;
      break;
    }
  }

  unsigned bit = CommandBit(out->command);
  for (const OptionRule* rule : used) {
    if (!(rule->commands & bit)) {
      *error = Spelling(*rule) + " does not apply to " + CommandName(out->command);
      return false;
    }
  }
  bool immediate = out->help || out->version || out->listKeys || out->listDevices;

  switch (out->command) {
    case Command::Window:
      if (!operands.empty()) {
        *error = "unexpected argument '" + operands.front() + "'";
        return false;
      }
      break;
    case Command::Bench:
      for (const std::string& name : operands) {
        if (!FindTest(name)) {
          *error = "unknown test '" + name + "' (tests: display float integer flicker 3d summary)";
          return false;
        }
      }
      // A test named twice runs once, at its first place: a run holds each score once.
      for (const std::string& name : operands)
        if (std::find(out->tests.begin(), out->tests.end(), name) == out->tests.end()) out->tests.push_back(name);
      if (out->json == "-" && out->csv == "-") {
        *error = "--json and --csv cannot both write to standard output";
        return false;
      }
      if (out->baseline == "-" || out->screenshot == "-") {
        *error = std::string(out->baseline == "-" ? "--baseline" : "--screenshot") + " needs a file name, not '-'";
        return false;
      }
      break;
    case Command::Script:
    case Command::MeshInfo:
      if (operands.size() > 1) {
        *error = "unexpected argument '" + operands[1] + "'";
        return false;
      }
      if (operands.empty() && !immediate) {
        *error = std::string(out->command == Command::Script ? "script needs a FILE (or - for standard input)"
                                                             : "mesh-info needs a FILE");
        return false;
      }
      if (!operands.empty()) out->file = operands.front();
      if (out->command == Command::MeshInfo && out->file == "-") {
        *error = "mesh-info needs a file name, not '-'";
        return false;
      }
      break;
  }
  return true;
}

std::string HelpText(const std::string& keyMapText) {
  std::string text =
      "Usage: quorvane [OPTION]...                  the handheld in a window (no usable display: runs bench)\n"
      "       quorvane bench [OPTION]... [TEST]...  run the benchmark without a window, print the results\n"
      "       quorvane script [OPTION]... FILE|-    run a script of menu commands, keys, waits and screenshots\n"
      "       quorvane mesh-info [OPTION]... FILE   print what the 3D engine reads from a mesh file\n"
      "\n"
      "Window:\n"
      "  -s, --scale N                 scale the 240 x 320 screen by N (1 to 16, default 2)\n"
      "  -f, --fullscreen              start full screen\n"
      "      --capture-dir DIR         where F12 screenshots go (default: the current folder)\n"
      "\n"
      "Bench:\n"
      "  TEST                          display float integer flicker 3d summary (default: all six, in this order)\n"
      "  -r, --runs N                  run the tests N times (default 1)\n"
      "  -w, --warmup N                run them N times first without counting them (default 0)\n"
      "      --flicker-answer yes|no   the answer to the Flicker test's question (default no)\n"
      "      --json FILE|-             write the results as JSON (-: standard output, the table goes to stderr)\n"
      "      --csv FILE|-              write the results as CSV (-: standard output, the table goes to stderr)\n"
      "      --baseline FILE.json      compare each score with an earlier --json file\n"
      "      --progress auto|always|never  a progress line on stderr (auto: when stderr is a terminal)\n"
      "      --screenshot FILE.png     save the screen at the end, before the program closes\n"
      "      --window                  show the window while the benchmark runs\n"
      "\n"
      "Bench and script:\n"
      "      --clock real|virtual      the device's tick clock (default real; virtual moves only when told)\n"
      "      --dump-frames DIR         write every frame to DIR/<test>/NNNN.rgb565 (with --runs, the first run only)\n"
      "      --dump-format raw|png     the frame files' format (default raw: 153,600 bytes, little-endian RGB565)\n"
      "\n"
      "Every command:\n"
      "      --device NAME             the display profile (default portrait565; see --list-devices)\n"
      "      --device-root DIR         the host folder that holds the device's files\n"
      "  -h, --help                    show this help\n"
      "  -V, --version                 show the version\n"
      "      --list-keys               show the window's keys\n"
      "      --list-devices            show the display profiles\n"
      "\n"
      "Script lines (one action per line, '#' starts a comment):\n"
      "  menu ID            post menu command ID to the main window (menu 40014)\n"
      "  key NAME           press a hardware key: up down left right a b c start\n"
      "  ctrl LETTER        Ctrl + a letter, through the accelerator table (ctrl a, ctrl q)\n"
      "  tap X Y            a stylus tap at screen pixel (X, Y)\n"
      "  answer ok|yes|no   how the following message boxes are answered (default: OK, and No to Yes/No)\n"
      "  wait MS            let the handheld run MS milliseconds (with the virtual clock: exactly MS)\n"
      "  idle               wait until the queue is idle and no timer runs (for the explorer's endless tree: wait)\n"
      "  shot FILE.png      save the screen as PNG\n"
      "  dump FILE.rgb565   save the screen raw (frame-dump format)\n"
      "\n"
      "KEYS\n";
  text += keyMapText;
  if (!text.empty() && text.back() != '\n') text += '\n';
  text +=
      "\n"
      "Exit status: 0 ok; 1 a run or a file failed; 2 bad usage; 130 or 143 interrupted.\n";
  return text;
}

}  // namespace batch
