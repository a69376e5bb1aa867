// Command-line parsing on CLI11. The window's options and those every command takes live on the main
// app; bench, script and mesh-info are subcommands that fall through to it, so `quorvane bench
// --device-root D` works. Every option is a row: the bench request's come from its table
// (core/bench_options.h), which the web page's address reads too; the command line's own are rows of
// the same kind below. CLI11 splits the words and keeps the last of a repeated option; the wording of
// every message is ours. Where CLI11 would only say "extras", we say which option is unknown, or which
// command it belongs to. Each help line is made from the option's own row, so the help and the parser
// cannot drift apart.
#include "frontend/batch/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "frontend/atomic_file.h"
#include "frontend/core/bench_options.h"
#include "frontend/echo.h"
#include "frontend/hardware_keys.h"

namespace batch {
namespace {

using frontend::Field;
using frontend::OptionReach;
using frontend::OptionValue;
using frontend::Refusal;
using Row = frontend::OptionRow<Options>;

// The width of the option column of the help.
constexpr size_t kHelpColumn = 30;

// A user's word in a message: quoted, escaped and cut short (see frontend/echo.h).
std::string Quote(std::string_view text, size_t maxChars = frontend::kEchoWordChars) {
  return "'" + frontend::EchoText(text, maxChars) + "'";
}

const char* CommandName(Command command) {
  switch (command) {
    case Command::Window: return "the window";
    case Command::Bench: return "bench";
    case Command::Script: return "script";
    case Command::MeshInfo: return "mesh-info";
    case Command::Compare: return "compare";
    case Command::Report: return "report";
  }
  return "";
}

// The command line's own options, beside the bench request's (frontend::BenchOptions()).
const std::vector<Row>& OwnOptions() {
  static const std::vector<Row> rows = {
      {"-s,--scale", nullptr, OptionReach::Window, frontend::Count(1, 16), Field<&Options::scale>(), "N",
       "scale the 240 x 320 screen by N ({low} to {high}, default {default})"},
      {"-f,--fullscreen", nullptr, OptionReach::Window, frontend::Flag(), Field<&Options::fullscreen>(), nullptr,
       "start full screen"},
      {"--rotate", nullptr, OptionReach::Window, frontend::Words<int>({{"0", 0}, {"90", 90}, {"270", 270}}),
       Field<&Options::rotate>(), "0|90|270",
       "turn the picture clockwise for a landscape screen; the arrows turn with it (default 0)"},
      {"--capture-dir", nullptr, OptionReach::Window, frontend::Path(), Field<&Options::captureDir>(), "DIR",
       "where F12 screenshots go (default: the current folder)"},
      {"--json", nullptr, OptionReach::Bench, frontend::Path(), Field<&Options::json>(), "FILE|-",
       "write the results as JSON (-: standard output, the table goes to stderr)"},
      {"--csv", nullptr, OptionReach::Bench, frontend::Path(), Field<&Options::csv>(), "FILE|-",
       "write the results as CSV (-: standard output, the table goes to stderr)"},
      {"--baseline", nullptr, OptionReach::Bench, frontend::Path(), Field<&Options::baseline>(), "FILE.json",
       "compare each score with an earlier --json file"},
      {"--progress", nullptr, OptionReach::Bench,
       frontend::Words<Progress>({{"auto", Progress::Auto}, {"always", Progress::Always}, {"never", Progress::Never}}),
       Field<&Options::progress>(), nullptr, "a progress line on stderr (auto: when stderr is a terminal)"},
      {"--window", nullptr, OptionReach::Bench, frontend::Flag(), Field<&Options::window>(), nullptr,
       "show the window while the benchmark runs"},
      {"--noise", nullptr, OptionReach::Verdicts, frontend::Count(0, 50), Field<&Options::noisePercent>(), "PCT",
       "a change of less than PCT % is noise ({low} to {high}, default {default})"},
      {"--fail-on-slower", nullptr, OptionReach::Compare, frontend::Flag(), Field<&Options::failOnSlower>(), nullptr,
       "exit with status 3 when a score is significantly slower (compare, bench --baseline)"},
      {"--cpu", nullptr, OptionReach::Files, frontend::Flag(), Field<&Options::cpu>(), nullptr,
       "compare the CPU-time scores (steadier than the wall-time ones on a busy machine)"},
      {"-o,--output", nullptr, OptionReach::Report, frontend::Path(), Field<&Options::output>(), "FILE.html|-",
       "where report writes its HTML page (-: standard output)"},
      {"--device-root", nullptr, OptionReach::Every, frontend::Path(), Field<&Options::deviceRoot>(), "DIR",
       "the host folder of the device's files (default: $QUORVANE_DEVICE_ROOT, else found beside the program)"},
      {"-h,--help", nullptr, OptionReach::Every, frontend::Flag(), Field<&Options::help>(), nullptr, "show this help"},
      {"-V,--version", nullptr, OptionReach::Every, frontend::Flag(), Field<&Options::version>(), nullptr,
       "show the version"},
      {"--list-keys", nullptr, OptionReach::Every, frontend::Flag(), Field<&Options::listKeys>(), nullptr,
       "show the window's keys"},
      {"--list-devices", nullptr, OptionReach::Every, frontend::Flag(), Field<&Options::listDevices>(), nullptr,
       "show the display profiles"},
  };
  return rows;
}

// A refused value in the command line's words (CLI11 puts the option's name and ": " in front of
// what a check returns; the operands have no name).
std::string Refused(const OptionValue& value, const Refusal& why, const std::string& text) {
  switch (why.kind) {
    case Refusal::Kind::NotA: return Quote(text) + " is not " + why.expected;
    case Refusal::Kind::Empty: return "needs a file or folder name";
    case Refusal::Kind::Unknown: break;
  }
  const std::string list = value.kind == OptionValue::Kind::Profile
                               ? "see --list-devices"
                               : why.listName + ": " + frontend::Joined(why.known, " ");
  return "unknown " + why.noun + " " + Quote(text) + " (" + list + ")";
}

bool IsOperands(const char* names) { return names[0] != '-'; }

// The group names, which are also the help's section titles.
constexpr const char* kWindowGroup = "Window";
constexpr const char* kBenchGroup = "Bench";
constexpr const char* kBenchScriptGroup = "Bench and script";
constexpr const char* kEveryGroup = "Every command";
constexpr const char* kCompareGroup = "Compare and report";

// The apps of one parse, bound to one Options record and the operands it collects.
struct Parser {
  CLI::App main{"", "quorvane"};
  CLI::App* bench = nullptr;
  CLI::App* script = nullptr;
  CLI::App* mesh = nullptr;
  CLI::App* compare = nullptr;
  CLI::App* report = nullptr;
  std::vector<std::string> words;     // words where a command's name should be: none is one
  std::vector<std::string> operands;  // TEST ids, or the FILE of script and mesh-info
  std::vector<CLI::Option*> windowOnly;

  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  explicit Parser(Options* o) {
    main.set_help_flag();  // ours: help is an ordinary flag, printed by main()
    main.allow_extras();   // what CLI11 cannot place stays for ReportLeftOvers
    main.require_subcommand(0, 1);
    main.fallthrough();  // a subcommand passes what it does not know to the main app
    main.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    main.add_option("words", words)->group("");

    bench = main.add_subcommand("bench");
    script = main.add_subcommand("script");
    mesh = main.add_subcommand("mesh-info");
    compare = main.add_subcommand("compare");
    report = main.add_subcommand("report");
    for (const frontend::BenchOption& row : frontend::BenchOptions()) AddRow(row, o);
    for (const Row& row : OwnOptions()) AddRow(row, o);
    for (CLI::App* app : {script, mesh, compare, report}) app->add_option("FILE", operands)->group("");
  }

  // The row on each app of its reach, in its help section.
  template <typename Record>
  void AddRow(const frontend::OptionRow<Record>& row, Options* o) {
    switch (row.reach) {
      case OptionReach::Window: windowOnly.push_back(Add(main, row, o)->group(kWindowGroup)); break;
      case OptionReach::Every: Add(main, row, o)->group(kEveryGroup); break;
      case OptionReach::Bench: Add(*bench, row, o)->group(kBenchGroup); break;
      case OptionReach::BenchAndScript:
        for (CLI::App* app : {bench, script}) Add(*app, row, o)->group(kBenchScriptGroup);
        break;
      case OptionReach::Compare:
        for (CLI::App* app : {compare, bench}) Add(*app, row, o)->group(kCompareGroup);
        break;
      case OptionReach::Verdicts:
        for (CLI::App* app : {compare, report, bench}) Add(*app, row, o)->group(kCompareGroup);
        break;
      case OptionReach::Files:
        for (CLI::App* app : {compare, report}) Add(*app, row, o)->group(kCompareGroup);
        break;
      case OptionReach::Report: Add(*report, row, o)->group(kCompareGroup); break;
    }
  }

  template <typename Record>
  CLI::Option* Add(CLI::App& app, const frontend::OptionRow<Record>& row, Options* o) {
    const std::string help = frontend::HelpOf(row);
    // The operands are read once all are known (TakeOperands).
    if (IsOperands(row.names)) return app.add_option(row.names, operands, help);
    const auto fill = row.field.fill;
    // A flag takes no value: CLI11 would also read --flag=false.
    if (row.value.kind == OptionValue::Kind::Flag)
      return app.add_flag_function(row.names, [o, fill](std::int64_t) { fill(*o, {1, 0, ""}); }, help)
          ->disable_flag_override();
    const OptionValue& value = row.value;
    return app
        .add_option_function<std::string>(
            row.names,
            [o, fill, &value](const std::string& text) {
              frontend::OptionInput in;
              frontend::ReadOptionValue(value, text, &in, nullptr);
              fill(*o, in);
            },
            help)
        ->type_name(frontend::TypeNameOf(row))
        ->check(CLI::Validator(
            [&value](std::string& text) -> std::string {
              Refusal why;
              return frontend::ReadOptionValue(value, text, nullptr, &why) ? "" : Refused(value, why, text);
            },
            "", ""));
  }

  Command Chosen() const {
    if (bench->parsed()) return Command::Bench;
    if (script->parsed()) return Command::Script;
    if (mesh->parsed()) return Command::MeshInfo;
    if (compare->parsed()) return Command::Compare;
    if (report->parsed()) return Command::Report;
    return Command::Window;
  }

  CLI::App* AppOf(Command command) {
    switch (command) {
      case Command::Bench: return bench;
      case Command::Script: return script;
      case Command::MeshInfo: return mesh;
      case Command::Compare: return compare;
      case Command::Report: return report;
      case Command::Window: break;
    }
    return &main;
  }

  std::vector<CLI::App*> Apps() { return {&main, bench, script, mesh, compare, report}; }

  // The option of that name ("--runs", "-r") in any command.
  const CLI::Option* Find(const std::string& name) {
    for (CLI::App* app : Apps())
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
    std::vector<CLI::App*> apps = parser.Apps();
    apps.front() = parser.AppOf(chosen);
    for (CLI::App* app : apps) {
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
    const bool isCommand =
        word == "bench" || word == "script" || word == "mesh-info" || word == "compare" || word == "report";
    *error = isCommand ? "unexpected argument " + Quote(word) + " (a command comes before '--')"
                       : "unknown command " + Quote(word) + " (commands: bench, script, mesh-info, compare, report)";
    return false;
  }
  return true;
}

// The TEST ids, or the one FILE, into the record.
bool TakeOperands(const std::vector<std::string>& operands, Options* out, std::string* error) {
  const bool immediate = out->help || out->version || out->listKeys || out->listDevices;
  switch (out->command) {
    case Command::Window: break;
    case Command::Bench: {
      const frontend::BenchOption& row = frontend::OptionFor(frontend::OptionValue::Kind::Test);
      std::vector<frontend::OptionInput> read(operands.size());
      for (size_t i = 0; i < operands.size(); ++i) {
        Refusal why;
        if (!frontend::ReadOptionValue(row.value, operands[i], &read[i], &why)) {
          *error = Refused(row.value, why, operands[i]);
          return false;
        }
      }
      for (const frontend::OptionInput& in : read) row.field.fill(*out, in);
      break;
    }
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
    case Command::Compare:
    case Command::Report: {
      const bool compare = out->command == Command::Compare;
      if (compare && operands.size() > 2) {
        *error = "unexpected argument " + Quote(operands[2], frontend::kEchoPathChars) + " (compare takes two files)";
        return false;
      }
      if (!immediate && (compare ? operands.size() < 2 : operands.empty())) {
        *error = compare ? "compare needs two results files (quorvane compare A.json B.json)"
                         : "report needs one or more results files (quorvane report A.json [B.json]... -o report.html)";
        return false;
      }
      for (const std::string& file : operands) {
        if (file == "-") {
          *error = std::string(CommandName(out->command)) + " needs file names, not '-'";
          return false;
        }
      }
      out->files = operands;
      break;
    }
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
  if (options.command == Command::Report && !options.help && !options.version && !options.listKeys &&
      !options.listDevices && options.output.empty()) {
    *error = "report needs -o FILE.html (or -o - for standard output)";
    return false;
  }
  // The page must not replace a file it reads.
  for (const std::string& file : options.command == Command::Report ? options.files : std::vector<std::string>{}) {
    if (frontend::SameOutputFile(options.output, file)) {
      *error = "-o names the input file " + Quote(file, frontend::kEchoPathChars);
      return false;
    }
  }
  if (options.command == Command::Bench && options.failOnSlower && options.baseline.empty()) {
    *error = "--fail-on-slower needs --baseline (or use 'quorvane compare')";
    return false;
  }
  if (options.command != Command::Bench) return true;
  // The target and the time limit belong to an automatic number of runs.
  if (options.runs != frontend::kAutoRuns && (options.targetPercent > 0 || options.maxTimeS > 0)) {
    *error = std::string(options.targetPercent > 0 ? "--target" : "--max-time") + " needs --runs auto";
    return false;
  }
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
  // A group's options, from each of the commands that take them, each once.
  const auto section = [](std::initializer_list<const CLI::App*> apps, const char* group) {
    std::string text = std::string(group) + ":\n";
    std::vector<std::string> shown;
    for (const CLI::App* app : apps) {
      for (const CLI::Option* option : app->get_options()) {
        if (option->get_group() != group || std::ranges::count(shown, option->get_name()) > 0) continue;
        shown.push_back(option->get_name());
        text += HelpLine(*option);
      }
    }
    return text + "\n";
  };
  std::string text =
      "Usage: quorvane [OPTION]...                  the handheld in a window (no usable display: runs bench)\n"
      "       quorvane bench [OPTION]... [TEST]...  run the benchmark without a window, print the results\n"
      "       quorvane script [OPTION]... FILE|-    run a script of menu commands, keys, waits and screenshots\n"
      "       quorvane mesh-info [OPTION]... FILE   print what the 3D engine reads from a mesh file\n"
      "       quorvane compare [OPTION]... A.json B.json    each score of B against A, with a verdict\n"
      "       quorvane report A.json [B.json]... -o FILE.html  one HTML page of scores, charts and contexts\n"
      "A command's options follow its name; '--' ends the options.\n"
      "\n";
  text += section({&parser.main}, kWindowGroup);
  text += section({parser.bench}, kBenchGroup);
  text += section({parser.bench}, kBenchScriptGroup);
  text += section({parser.compare, parser.report}, kCompareGroup);
  text += section({&parser.main}, kEveryGroup);
  text +=
      "Script lines (one action per line, '#' starts a comment):\n"
      "  menu ID            post menu command ID to the main window (menu 40014)\n"
      "  key NAME           press a hardware key: " + frontend::HardwareKeyWords(" ") + "\n"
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
      "Exit status: 0 ok; 1 a run or a file failed; 2 bad usage; 3 a score significantly slower, with\n"
      "--fail-on-slower; 130 or 143 interrupted.\n";
  return text;
}

}  // namespace batch
