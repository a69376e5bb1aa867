// Command-line parsing on CLI11. The window's options and those every command takes live on the main
// app; bench, script and mesh-info are subcommands that fall through to it, so `quorvane bench
// --device-root D` works. CLI11 splits the words and keeps the last of a repeated option; the wording of
// every message is ours. Where CLI11 would only say "extras", we say which option is unknown, or which
// command it belongs to. Each help line is made from the option's own definition, so the help and the
// parser cannot drift apart.
#include "frontend/batch/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <functional>

#include "frontend/atomic_file.h"
#include "frontend/echo.h"

namespace batch {
namespace {

// The width of the option column of the help.
constexpr size_t kHelpColumn = 30;

// A user's word in a message: quoted, escaped and cut short (see frontend/echo.h).
std::string Quote(std::string_view text, size_t maxChars = frontend::kEchoWordChars) {
  return "'" + frontend::EchoText(text, maxChars) + "'";
}

// "a, b or c"
std::string Alternatives(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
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

// A check on an option's value: an empty string when it is good, else why not (CLI11 puts the option's
// name and ": " in front).
CLI::Validator Check(std::function<std::string(const std::string&)> why) {
  return CLI::Validator([why = std::move(why)](std::string& value) { return why(value); }, "", "");
}

CLI::Validator WholeNumber(int low, int high) {
  return Check([low, high](const std::string& value) -> std::string {
    int parsed = 0;
    const char* end = value.data() + value.size();
    auto [stop, ec] = std::from_chars(value.data(), end, parsed);
    if (!value.empty() && ec == std::errc() && stop == end && parsed >= low && parsed <= high) return {};
    return Quote(value) + " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  });
}

const CLI::Validator kPathName = Check([](const std::string& value) -> std::string {
  return value.empty() ? "needs a file or folder name" : "";
});

// An option whose value is one of a few words, each standing for a value of the record.
template <typename T>
struct Choice {
  const char* word;
  T value;
};

template <typename T>
CLI::Option* AddChoice(CLI::App& app, const char* names, T* target, std::vector<Choice<T>> choices,
                       const char* description) {
  std::vector<std::string> words;
  for (const Choice<T>& choice : choices) words.push_back(choice.word);
  std::string typeName;
  for (const std::string& word : words) typeName += (typeName.empty() ? "" : "|") + word;
  auto set = [target, choices](const std::string& value) {
    for (const Choice<T>& choice : choices)
      if (value == choice.word) *target = choice.value;
  };
  return app.add_option_function<std::string>(names, set, description)
      ->type_name(typeName)
      ->check(Check([words, list = Alternatives(words)](const std::string& value) -> std::string {
        return std::find(words.begin(), words.end(), value) != words.end() ? "" : Quote(value) + " is not " + list;
      }));
}

CLI::Option* AddNumber(CLI::App& app, const char* names, int* target, int low, int high, const char* description) {
  return app.add_option(names, *target, description)->type_name("N")->check(WholeNumber(low, high));
}

CLI::Option* AddPath(CLI::App& app, const char* names, std::string* target, const char* typeName,
                     const char* description) {
  return app.add_option(names, *target, description)->type_name(typeName)->check(kPathName);
}

// A flag takes no value: CLI11 would also read --flag=false.
CLI::Option* AddFlag(CLI::App& app, const char* names, bool* target, const char* description) {
  return app.add_flag(names, *target, description)->disable_flag_override();
}

// The group names, which are also the help's section titles.
constexpr const char* kWindowGroup = "Window";
constexpr const char* kBenchGroup = "Bench";
constexpr const char* kBenchScriptGroup = "Bench and script";
constexpr const char* kEveryGroup = "Every command";

// The apps of one parse, bound to one Options record and the operands it collects.
struct Parser {
  CLI::App main{"", "quorvane"};
  CLI::App* bench = nullptr;
  CLI::App* script = nullptr;
  CLI::App* mesh = nullptr;
  std::vector<std::string> words;     // words where a command's name should be: none is one
  std::vector<std::string> operands;  // TEST ids, or the FILE of script and mesh-info
  std::vector<CLI::Option*> windowOnly;

  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  explicit Parser(Options* o) {
    main.set_help_flag();  // ours below: help is an ordinary flag, printed by main()
    main.allow_extras();   // what CLI11 cannot place stays for ReportLeftOvers
    main.require_subcommand(0, 1);
    main.fallthrough();  // a subcommand passes what it does not know to the main app
    main.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    main.add_option("words", words)->group("");

    windowOnly = {
        AddNumber(main, "-s,--scale", &o->scale, 1, 16, "scale the 240 x 320 screen by N (1 to 16, default 2)"),
        AddFlag(main, "-f,--fullscreen", &o->fullscreen, "start full screen"),
        AddPath(main, "--capture-dir", &o->captureDir, "DIR", "where F12 screenshots go (default: the current folder)"),
    };
    for (CLI::Option* option : windowOnly) option->group(kWindowGroup);

    main.add_option("--device", o->device, "the display profile (default portrait565; see --list-devices)")
        ->type_name("NAME")
        ->check(Check([](const std::string& value) -> std::string {
          return handheld::FindDisplayProfile(value) ? "" : "unknown device " + Quote(value) + " (see --list-devices)";
        }))
        ->group(kEveryGroup);
    AddPath(main, "--device-root", &o->deviceRoot, "DIR",
            "the host folder of the device's files (default: $QUORVANE_DEVICE_ROOT, else found beside the program)")
        ->group(kEveryGroup);
    AddFlag(main, "-h,--help", &o->help, "show this help")->group(kEveryGroup);
    AddFlag(main, "-V,--version", &o->version, "show the version")->group(kEveryGroup);
    AddFlag(main, "--list-keys", &o->listKeys, "show the window's keys")->group(kEveryGroup);
    AddFlag(main, "--list-devices", &o->listDevices, "show the display profiles")->group(kEveryGroup);

    bench = main.add_subcommand("bench");
    script = main.add_subcommand("script");
    mesh = main.add_subcommand("mesh-info");
    AddBench(*bench, o, &operands);
    for (CLI::App* app : {bench, script}) AddClockAndDumps(*app, o);
    for (CLI::App* app : {script, mesh}) app->add_option("FILE", operands)->group("");
  }

  static void AddBench(CLI::App& app, Options* o, std::vector<std::string>* tests) {
    const std::vector<CLI::Option*> options = {
        app.add_option("TEST", *tests, TestIdList(" ") + " (default: all six, in this order)"),
        AddNumber(app, "-r,--runs", &o->runs, 1, kMaxRuns, "run the tests N times (default 1)"),
        AddNumber(app, "-w,--warmup", &o->warmup, 0, kMaxRuns, "run them N times first without counting them (default 0)"),
        AddChoice<bool>(app, "--flicker-answer", &o->flickerYes, {{"yes", true}, {"no", false}},
                        "the answer to the Flicker test's question (default no)"),
        AddPath(app, "--json", &o->json, "FILE|-",
                "write the results as JSON (-: standard output, the table goes to stderr)"),
        AddPath(app, "--csv", &o->csv, "FILE|-", "write the results as CSV (-: standard output, the table goes to stderr)"),
        AddPath(app, "--baseline", &o->baseline, "FILE.json", "compare each score with an earlier --json file"),
        AddChoice<Progress>(app, "--progress", &o->progress,
                            {{"auto", Progress::Auto}, {"always", Progress::Always}, {"never", Progress::Never}},
                            "a progress line on stderr (auto: when stderr is a terminal)"),
        AddPath(app, "--screenshot", &o->screenshot, "FILE.png", "save the screen at the end, before the program closes"),
        AddFlag(app, "--frame-hashes", &o->frameHashes,
                "every frame's FNV-1a hash in the JSON (frame_hashes), to compare builds frame by frame"),
        AddFlag(app, "--window", &o->window, "show the window while the benchmark runs"),
    };
    for (CLI::Option* option : options) option->group(kBenchGroup);
  }

  static void AddClockAndDumps(CLI::App& app, Options* o) {
    const std::vector<CLI::Option*> options = {
        AddChoice<handheld::ClockKind>(
            app, "--clock", &o->clock, {{"real", handheld::ClockKind::Real}, {"virtual", handheld::ClockKind::Virtual}},
            "the device's clock (default real; virtual: time moves only when the device waits)"),
        AddPath(app, "--dump-frames", &o->dumpFrames, "DIR",
                "write every frame to DIR/<test>/NNNN.rgb565 (with --runs, the first run only)"),
        AddChoice<DumpFormat>(app, "--dump-format", &o->dumpFormat, {{"raw", DumpFormat::Raw}, {"png", DumpFormat::Png}},
                              "the frame files' format (default raw: 153,600 bytes, little-endian RGB565)"),
        AddFlag(app, "--replace-frames", &o->replaceFrames,
                "remove the frames an earlier run left in DIR/<test> (without it such a folder is refused)"),
    };
    for (CLI::Option* option : options) option->group(kBenchScriptGroup);
  }

  Command Chosen() const {
    if (bench->parsed()) return Command::Bench;
    if (script->parsed()) return Command::Script;
    if (mesh->parsed()) return Command::MeshInfo;
    return Command::Window;
  }

  CLI::App* AppOf(Command command) {
    switch (command) {
      case Command::Bench: return bench;
      case Command::Script: return script;
      case Command::MeshInfo: return mesh;
      case Command::Window: break;
    }
    return &main;
  }

  // The option of that name ("--runs", "-r") in any command.
  const CLI::Option* Find(const std::string& name) {
    for (CLI::App* app : {&main, bench, script, mesh})
      if (const CLI::Option* option = app->get_option_no_throw(name)) return option;
    return nullptr;
  }
};

// CLI11's own errors, in our words. Its messages start with the option's name.
std::string TranslateError(const CLI::ParseError& failure) {
  const std::string message = failure.what();
  const std::string overrideTail = " was given a disallowed flag override";
  if (dynamic_cast<const CLI::ValidationError*>(&failure)) return message;  // our Check()s wrote it
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&failure)) {
    if (message.size() > overrideTail.size() && message.ends_with(overrideTail)) {
      std::string name = message.substr(0, message.size() - overrideTail.size());
      return (name.starts_with("-") ? name : "--" + name) + " takes no value";
    }
    const size_t colon = message.find(": ");
    if (message.starts_with("-") && colon != std::string::npos && message.ends_with(" missing"))
      return message.substr(0, colon) + " needs a value";
  }
  return frontend::EchoText(message, frontend::kEchoPathChars);
}

// The option named by a word CLI11 left over: "--name" (before any '='), or "-x" for a cluster, x
// being one whole character however many bytes it takes.
std::string LeftOverName(const std::string& word) {
  if (word.starts_with("--")) return word.substr(0, word.find('='));
  size_t end = 2;
  while (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) ++end;
  return word.substr(0, end);
}

// Words CLI11 could not place are options that no command has, or that belong to another command
// than the one chosen (or to it, but were written before its name).
bool ReportLeftOvers(Parser& parser, Command chosen, std::string* error) {
  for (const std::string& word : parser.main.remaining(true)) {
    if (!word.starts_with("-")) {
      *error = "unexpected argument " + Quote(word);
      return false;
    }
    const std::string name = LeftOverName(word);
    // The chosen command first: its own option, written before its name, is not "another command's".
    for (CLI::App* app : {parser.AppOf(chosen), parser.bench, parser.script, parser.mesh}) {
      const CLI::Option* option = app->get_option_no_throw(name);
      if (!option) continue;
      *error = option->get_name() + (app == parser.AppOf(chosen) ? " must come after '" + app->get_name() + "'"
                                                                   : std::string(" does not apply to ") + CommandName(chosen));
      return false;
    }
    *error = "unknown option " + Quote(name);
    return false;
  }
  if (chosen != Command::Window) {
    for (const CLI::Option* option : parser.windowOnly) {
      if (option->count() > 0) {
        *error = option->get_name() + " does not apply to " + CommandName(chosen);
        return false;
      }
    }
  }
  if (!parser.words.empty()) {
    const std::string& word = parser.words.front();
    const bool isCommand = word == "bench" || word == "script" || word == "mesh-info";
    *error = isCommand ? "unexpected argument " + Quote(word) + " (a command comes before '--')"
                       : "unknown command " + Quote(word) + " (commands: bench, script, mesh-info)";
    return false;
  }
  return true;
}

// The TEST ids, or the one FILE, into the record.
bool TakeOperands(const std::vector<std::string>& operands, Options* out, std::string* error) {
  const bool immediate = out->help || out->version || out->listKeys || out->listDevices;
  switch (out->command) {
    case Command::Window: break;
    case Command::Bench:
      for (const std::string& name : operands) {
        if (!FindTest(name)) {
          *error = "unknown test " + Quote(name) + " (tests: " + TestIdList(" ") + ")";
          return false;
        }
      }
      for (const std::string& name : operands) AddTestOnce(&out->tests, name);
      break;
    case Command::Script:
    case Command::MeshInfo:
      if (operands.size() > 1) {
        *error = "unexpected argument " + Quote(operands[1], frontend::kEchoPathChars);
        return false;
      }
      if (operands.empty() && !immediate) {
        *error = out->command == Command::Script ? "script needs a FILE (or - for standard input)"
                                                 : "mesh-info needs a FILE";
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

// "  -r, --runs N                  run the tests N times (default 1)"
std::string HelpLine(const CLI::Option& option) {
  std::string names;
  if (option.get_positional()) {
    names = option.get_name(true);
  } else {
    names = option.get_snames().empty() ? "    " : "-" + option.get_snames().front() + ", ";
    names += "--" + option.get_lnames().front();
    if (option.get_type_size() != 0) names += " " + option.get_type_name();
  }
  const std::string gap = names.size() < kHelpColumn ? std::string(kHelpColumn - names.size(), ' ') : "  ";
  return "  " + names + gap + option.get_description() + "\n";
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, Options* out, std::string* error) {
  *out = Options{};
  Parser parser(out);
  // Two GNU rules CLI11 reads otherwise are applied before it sees the words. The first bare "--"
  // ends the options for good (CLI11 would end only the subcommand and read options again after it),
  // so the words after it never reach CLI11; where "--" stands as an option's value, that option
  // then lacks one. And "--name=" gives the option an empty value (CLI11 would take the next word).
  const auto end = std::find(args.begin(), args.end(), "--");
  std::vector<std::string> reversed;  // CLI11 takes the words last first
  for (auto word = std::make_reverse_iterator(end); word != args.rend(); ++word) {
    const CLI::Option* option = word->size() > 3 && word->starts_with("--") && word->find('=') == word->size() - 1
                                    ? parser.Find(word->substr(0, word->size() - 1))
                                    : nullptr;
    if (option && option->get_type_size() != 0) reversed.push_back("");
    reversed.push_back(option ? word->substr(0, word->size() - 1) : *word);
  }
  try {
    parser.main.parse(reversed);
  } catch (const CLI::ParseError& failure) {
    *error = TranslateError(failure);
    return false;
  }
  out->command = parser.Chosen();
  std::vector<std::string>& after = out->command == Command::Window ? parser.words : parser.operands;
  if (end != args.end()) after.insert(after.end(), end + 1, args.end());
  return ReportLeftOvers(parser, out->command, error) && TakeOperands(parser.operands, out, error) &&
         Validate(*out, error);
}

bool Validate(Options& options, std::string* error) {
  if (options.replaceFrames && options.dumpFrames.empty()) {
    *error = "--replace-frames needs --dump-frames";
    return false;
  }
  if (options.command != Command::Bench) return true;
  if (options.json == "-" && options.csv == "-") {
    *error = "--json and --csv cannot both write to standard output";
    return false;
  }
  if (options.frameHashes && options.json.empty()) {
    *error = "--frame-hashes needs --json (the hashes are written into the JSON)";
    return false;
  }
  if (options.baseline == "-" || options.screenshot == "-") {
    *error = std::string(options.baseline == "-" ? "--baseline" : "--screenshot") + " needs a file name, not '-'";
    return false;
  }
  // Another name for standard output (/dev/stdout, the file it is redirected to) is no file name either.
  if (frontend::WritesStandardOutput(options.screenshot)) {
    *error = "--screenshot needs a file name, not standard output";
    return false;
  }
  // Two outputs that are one file would keep only the last writer's bytes; a file where the frame
  // dumps make their folder would be lost after the whole run.
  return frontend::CheckDistinctOutputs({{"--json", options.json},
                                         {"--csv", options.csv},
                                         {"--screenshot", options.screenshot},
                                         {"--dump-frames", options.dumpFrames}},
                                        error);
}

std::string HelpText(const std::string& keyMapText) {
  Options scratch;
  Parser parser(&scratch);
  const auto section = [](const CLI::App& app, const char* group) {
    std::string text = std::string(group) + ":\n";
    for (const CLI::Option* option : app.get_options()) {
      if (option->get_group() == group) text += HelpLine(*option);
    }
    return text + "\n";
  };
  std::string text =
      "Usage: quorvane [OPTION]...                  the handheld in a window (no usable display: runs bench)\n"
      "       quorvane bench [OPTION]... [TEST]...  run the benchmark without a window, print the results\n"
      "       quorvane script [OPTION]... FILE|-    run a script of menu commands, keys, waits and screenshots\n"
      "       quorvane mesh-info [OPTION]... FILE   print what the 3D engine reads from a mesh file\n"
      "A command's options follow its name; '--' ends the options.\n"
      "\n";
  text += section(parser.main, kWindowGroup);
  text += section(*parser.bench, kBenchGroup);
  text += section(*parser.bench, kBenchScriptGroup);
  text += section(parser.main, kEveryGroup);
  text +=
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
