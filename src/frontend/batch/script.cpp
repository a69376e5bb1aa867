// Script parsing and the script driver.
#include "frontend/batch/script.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cstdio>
#include <sstream>
#include <string>

#include "frontend/atomic_file.h"
#include "frontend/batch/headless.h"
#include "frontend/echo.h"
#include "frontend/hardware_keys.h"
#include "frontend/input_file.h"
#include "frontend/core/bench_run.h"
#include "frontend/core/bench_session.h"
#include "frontend/core/interrupt.h"
#include "frontend/png_writer.h"

namespace batch {
namespace {

// Turns a script's text into a list of actions and plays them in order on a headless handheld.
// ParseScript passes each line with words to ParseAction before RunScript starts the device, so a
// bad last line is found before any action has run. While the actions run, DumpFolderFor carries
// one piece of state from action to action: the folder that drawn frames go to. A failing action
// goes through the stop and close lambdas, which report it and shut the program down, while an
// interrupt returns 128 plus the signal without joining the program.
constexpr uint32_t kLongestWaitMs = 24u * 60 * 60 * 1000;
// No action needs more than a file name; a longer line is not a script's.
constexpr size_t kLongestLine = 4096;

// A word of the script as an error line shows it: quoted, escaped and cut short.
std::string Quote(const std::string& word) { return "'" + frontend::EchoText(word) + "'"; }

// Splits at white space with no quoting, so a file name in a script cannot hold a space. The
// carriage return of a CRLF line counts as white space too and drops off.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The cast matters where char is signed: the bytes of a UTF-8 file name would be negative there,
// fall below 0x20 and be refused as control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool Number(const std::string& word, uint32_t low, uint32_t high, uint32_t* out) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The word must be digits to its end: "12x" stops early, "-1" and "+1" do not parse, and a value
  // too big for 32 bits sets ec. *out keeps its old value on failure.
  if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high) return false;
  *out = value;
  return true;
}

// Parses one line's words into *action; false with the reason in *why.
bool ParseAction(const std::vector<std::string>& w, ScriptAction* action, std::string* why) {
  // Needs at least one word; ParseScript skips empty lines before it calls this.
  const std::string& verb = w[0];
  // The count leaves out the verb: "tap 10" has two words where arity(2) wants three, so it fails
  // with the usage text.
  auto arity = [&](size_t count, const char* usage) {
    if (w.size() == count + 1) return true;
    *why = std::string("expected '") + usage + "'";
    return false;
  };
  if (verb == "menu") {
    if (!arity(1, "menu ID")) return false;
    action->kind = ScriptAction::Menu;
    // The comma operator sets the reason and then yields false as the return value; the error
    // returns below use the same form.
    if (!Number(w[1], 1, 0xFFFF, &action->number)) return *why = Quote(w[1]) + " is not a menu ID (1 to 65535)", false;
    return true;
  }
  if (verb == "key") {
    if (!arity(1, "key NAME")) return false;
    action->kind = ScriptAction::Key;
    if (const frontend::HardwareKeyName* key = frontend::FindHardwareKey(w[1])) return action->key = key->key, true;
    return *why = "unknown key " + Quote(w[1]) + " (keys: " + frontend::HardwareKeyWords(" ") + ")", false;
  }
  if (verb == "ctrl") {
    if (!arity(1, "ctrl LETTER")) return false;
    action->kind = ScriptAction::Ctrl;
    // A word that is not exactly one character becomes 0, which the range check below refuses
    // along with digits and signs. Capitals are folded first, so "Q" and "q" give the same action.
    char c = w[1].size() == 1 ? w[1][0] : 0;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return *why = Quote(w[1]) + " is not a letter", false;
    action->letter = c;
    return true;
  }
  if (verb == "tap") {
    if (!arity(2, "tap X Y")) return false;
    action->kind = ScriptAction::Tap;
    uint32_t x = 0, y = 0;
    // Pixels count from 0, so the last valid one is the size less one; the width itself is already
    // off the screen.
    if (!Number(w[1], 0, handheld::kScreenWidth - 1, &x) || !Number(w[2], 0, handheld::kScreenHeight - 1, &y))
      return *why = Quote(w[1] + " " + w[2]) + " is not a screen pixel (0-239 0-319)", false;
    action->x = static_cast<int>(x);
    action->y = static_cast<int>(y);
    return true;
  }
  if (verb == "answer") {
    if (!arity(1, "answer ok|yes|no")) return false;
    action->kind = ScriptAction::Answer;
    if (w[1] == "ok") action->answer = handheld::BoxAnswer::Ok;
    else if (w[1] == "yes") action->answer = handheld::BoxAnswer::Yes;
    else if (w[1] == "no") action->answer = handheld::BoxAnswer::No;
    else return *why = Quote(w[1]) + " is not ok, yes or no", false;
    return true;
  }
  if (verb == "wait") {
    if (!arity(1, "wait MS")) return false;
    action->kind = ScriptAction::Wait;
    if (!Number(w[1], 0, kLongestWaitMs, &action->number))
      return *why = Quote(w[1]) + " is not a number of milliseconds (0 to " + std::to_string(kLongestWaitMs) + ")", false;
    return true;
  }
  if (verb == "idle") {
    action->kind = ScriptAction::Idle;
    return arity(0, "idle");
  }
  if (verb == "shot" || verb == "dump") {
    if (!arity(1, verb == "shot" ? "shot FILE.png" : "dump FILE.rgb565")) return false;
    action->kind = verb == "shot" ? ScriptAction::Shot : ScriptAction::Dump;
    // Splitting has removed tabs and line ends, and ParseScript refuses NUL; this catches the
    // rest, such as an escape character.
    if (std::any_of(w[1].begin(), w[1].end(), IsControl))
      return *why = Quote(w[1]) + " is not a file name (it holds a control character)", false;
    action->file = w[1];
    return true;
  }
  *why = "unknown action " + Quote(verb) + " (actions: menu key ctrl tap answer wait idle shot dump)";
  return false;
}

// Frames drawn after a menu command belong to that test's dump folder; after a key, to the explorer.
std::string DumpFolderFor(const ScriptAction& action, const std::string& current) {
  // A menu ID that belongs to no test keeps the current folder, so such a command does not split a
  // test's frames.
  if (action.kind == ScriptAction::Menu) {
    for (const TestId& id : TestIds())
      if (id.command == action.number) return id.name;
    return current;
  }
  if (action.kind == ScriptAction::Key) return "explorer";
  return current;
}

}  // namespace

// On failure *actions still holds the lines parsed before the bad one, so use the list only when
// this returns true.
bool ParseScript(const std::string& text, std::vector<ScriptAction>* actions, std::string* error) {
  actions->clear();
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // The length is measured before the comment is cut off, so a long comment counts too.
    if (line.size() > kLongestLine) {
      *error = "line " + std::to_string(number) + ": longer than " + std::to_string(kLongestLine) + " bytes";
      return false;
    }
    // A NUL would end a file name early (`shot a\0b.png` would write "a"): no line may hold one.
    if (line.find('\0') != std::string::npos) {
      *error = "line " + std::to_string(number) + ": holds a NUL byte";
      return false;
    }
    // A '#' cuts the line wherever it stands, even inside a word: "shot a#1.png" is read as "shot
    // a".
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    ScriptAction action;
    // Blank and comment lines are counted as well, so the number matches the line in the script
    // file.
    action.line = number;
    std::string why;
    if (!ParseAction(words, &action, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    actions->push_back(action);
  }
  return true;
}

int RunScript(const Options& options, const std::string& deviceRoot, const std::function<int()>& program) {
  std::string text, error;
  std::string name = options.file == "-" ? "standard input" : frontend::EchoText(options.file, frontend::kEchoPathChars);
  const frontend::InputStatus read =
      frontend::ReadInputFile(options.file, frontend::kInputFileLimit, frontend::Overflow::Refuse, &text, &error);
  if (read != frontend::InputStatus::Ok) {
    std::fprintf(stderr, "quorvane: script: %s\n", error.c_str());
    return frontend::ExitStatusFor(read);
  }
  std::vector<ScriptAction> actions;
  if (!ParseScript(text, &actions, &error)) {
    std::fprintf(stderr, "quorvane: %s: %s\n", name.c_str(), error.c_str());
    return 2;
  }

  // The folders the frames of this script go to, known from its actions.
  std::vector<std::string> dumpFolders = {"other"};
  // Walks the actions with the same function as the run below, so that each folder the run can
  // switch to is prepared beforehand. A test's menu command followed by "key up" gives "other",
  // the test's name and "explorer".
  for (std::string current = "other"; const ScriptAction& action : actions) {
    current = DumpFolderFor(action, current);
    AddTestOnce(&dumpFolders, current);
  }
  // Declared before the device, so it is destroyed after it: StartHeadless is given a pointer to
  // this object.
  Session session;
  Configure(&session, options);
  if (const int status = PrepareHeadless(options, deviceRoot, dumpFolders); status != 0) return status;
  handheld::DeviceHandle device = StartHeadless(options, deviceRoot, &session, program);
  if (!device) return 1;
  const frontend::CancelToken& interrupted = frontend::InterruptToken();
  // Closes the program as "Exit" does and joins it. Interrupted, or stuck (one line): main ends the
  // process at once (frontend/core/process_end.h).
  auto close = [&](int status) {
    // Only a program that has closed is joined; joining a stuck one could block for good. The
    // caller's status comes back only after a clean close, so close(1) can still return 128 plus
    // the signal.
    switch (CloseProgram(device, kCloseLimitMs, interrupted)) {
      case Wait::Cancelled: return 128 + interrupted.Reason();
      case Wait::Stuck:
        std::fprintf(stderr, "quorvane: the program did not close after \"Exit\"\n");
        return 1;
      default: break;
    }
    device.Join();
    return status;
  };
  auto stop = [&](int line, const std::string& why) {
    if (line > 0) std::fprintf(stderr, "quorvane: %s: line %d: %s\n", name.c_str(), line, why.c_str());
    else std::fprintf(stderr, "quorvane: %s: %s\n", name.c_str(), why.c_str());
    std::fflush(stderr);
    return close(1);
  };
  // An empty result means carry on; a value is the exit status, which the caller must return at
  // once because stop has already closed the program.
  auto waited = [&](Wait wait, int line, const char* ended) -> std::optional<int> {
    if (wait == Wait::Cancelled) return 128 + interrupted.Reason();
    if (wait == Wait::Ended) return stop(line, ended);
    return std::nullopt;
  };

  if (auto end = waited(WaitUntilIdle(device, interrupted), 0, "the program ended at start-up")) return *end;
  std::string dumpFolder = "other";
  if (!session.dumpDir.empty()) SetDumpTest(&session, dumpFolder);
  for (const ScriptAction& action : actions) {
    if (interrupted.Cancelled()) return 128 + interrupted.Reason();
    // An earlier action may have ended the program. If the last action does so, this check is not
    // reached again and the script can still succeed.
    if (!device.Running()) return stop(action.line, "the program has already ended");
    std::string folder = DumpFolderFor(action, dumpFolder);
    // Switched before the action is sent, so that the frames it causes land in the new folder.
    if (folder != dumpFolder && !session.dumpDir.empty()) SetDumpTest(&session, folder);
    dumpFolder = folder;
    switch (action.kind) {
      case ScriptAction::Menu: PostMenuCommand(device, action.number); break;
      case ScriptAction::Key: device.Press(action.key); break;
      case ScriptAction::Ctrl: device.PressCtrl(action.letter); break;
      case ScriptAction::Tap: device.Tap(action.x, action.y); break;
      // Sends nothing to the device: it sets the standing answer for boxes that open later, so it
      // must come before the action that opens the box.
      case ScriptAction::Answer: session.answerYes = action.answer == handheld::BoxAnswer::Yes; break;
      case ScriptAction::Wait:
        // Only an interrupt ends the script here. A program that ends during the wait is reported
        // by the Running check of the next action, if there is one.
        if (LetRun(device, action.number, options.clock, interrupted) == Wait::Cancelled) return 128 + interrupted.Reason();
        break;
      case ScriptAction::Idle:
        // Unlike a wait, the program ending here is an error, reported with this action's line.
        if (auto end = waited(WaitUntilIdle(device, interrupted), action.line,
                              "the program ended while waiting for it to be idle"))
          return *end;
        break;
      case ScriptAction::Shot:
      case ScriptAction::Dump: {
        handheld::Screen screen = device.ScreenNow();
        bool ok = action.kind == ScriptAction::Shot ? frontend::WritePng(action.file, screen, &error)
                                                    : frontend::WriteRawFrame(action.file, screen, &error);
        if (!ok) return stop(action.line, error);
        break;
      }
    }
    // A failed frame dump is only recorded when it happens, so it is looked for after each action.
    // The line reported is the action that had just run.
    if (std::string dumpError = DumpError(&session); !dumpError.empty()) return stop(action.line, dumpError);
    if (std::string memoryError = OutOfMemoryError(device); !memoryError.empty()) return stop(0, memoryError);
  }
  // Closing can turn success into failure: a stuck program gives 1 and an interrupt 128 plus the
  // signal, and either skips the checks below.
  const int status = close(0);
  if (status != 0) return status;
  if (interrupted.Cancelled()) return 128 + interrupted.Reason();
  // Looked at again after the join, since memory can also run out after the last action's check or
  // while the program closes.
  if (std::string memoryError = OutOfMemoryError(device); !memoryError.empty()) {
    std::fprintf(stderr, "quorvane: %s: %s\n", name.c_str(), memoryError.c_str());
    return 1;
  }
  // As a person's menu choices could not be made then, commands sent while a menu, message box or
  // dialog was open were not run; the run still ends as the same keys would, and says so once.
  if (const uint64_t dropped = device.CommandsNotDelivered(); dropped > 0) {
    std::fprintf(stderr, "quorvane: %s: %s not run: a menu, message box or dialog was open\n", name.c_str(),
                 dropped == 1 ? "1 menu command was" : (std::to_string(dropped) + " menu commands were").c_str());
  }
  WarnDeviceFileProblems();
  return 0;
}

}  // namespace batch
