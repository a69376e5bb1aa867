// The bench request's options as one table (BenchOptions()) that the command line (batch/options.cpp,
// through CLI11) and the page's address (web/page_query.cpp) both read, so that the two cannot
// disagree on a name, the form of a value, a default or a limit. A row says:
// - its names: the command line's ("-r,--runs"; a name without '-' is the operands, "TEST"), and the
//   page's parameter ("runs"), or none when the page does not take it;
// - which commands take it (OptionReach: a bench, a bench and a script, every command; the page
//   takes an Every option without a bench too);
// - how its value is written (OptionValue: a count between limits, one of a few words, a flag, a path,
//   a display profile, a test id) and which field of the record it fills (Field<&BenchRequest::runs>);
// - its help line, where "{default}" is the field's initial value as the option spells it, "{low}"
//   and "{high}" a count's limits.
// A value is read once (ReadOptionValue); a refused one gives a Refusal that each front end words
// its own way ("--runs: '0' is not a whole number from 1 to 100000, or auto" on the command line, "runs= is a
// whole number from 1 to 100000, or auto, not '0'" on the page). The rows are templates over the record they
// fill, so that the command line's own options (batch::Options) are rows of the same kind.
//
// A new option of the bench: its field in BenchRequest and one row in bench_options.cpp.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frontend/core/bench_request.h"

namespace frontend {

// Compare: bench (with --baseline) and compare; Verdicts: those and report; Files: compare and
// report; Report: report alone.
enum class OptionReach { Window, Bench, BenchAndScript, Every, Compare, Verdicts, Files, Report };

// One word of a value written as words, and the value it stands for (an enum's or a bool's, as int).
struct OptionWord {
  const char* word;
  int value;
};

struct OptionValue {
  enum class Kind {
    Count,    // a whole number from `low` to `high`, digits only, or one of `words` (runs: "auto")
    Decimal,  // a number from `least` to `most`: digits, and a point with digits after it
    Words,    // one of `words`
    Flag,     // no value on the command line; 1 or 0 where a value must be given (the page)
    Path,     // a file or folder name, not empty
    Profile,  // a display profile's name (handheld::DisplayProfiles)
    Test,     // a test id (TestIds); the operands take several
  };
  Kind kind = Kind::Flag;
  int low = 0, high = 0;
  double least = 0, most = 0;
  std::vector<OptionWord> words;
};

// A count; `words` are further values it takes, each standing for a number outside low..high.
OptionValue Count(int low, int high, std::vector<OptionWord> words = {});
OptionValue Decimal(double least, double most);
template <typename T>
OptionValue Words(std::initializer_list<std::pair<const char*, T>> words) {
  OptionValue value{OptionValue::Kind::Words};
  for (const auto& [word, meaning] : words) value.words.push_back({word, static_cast<int>(meaning)});
  return value;
}
OptionValue Flag();
OptionValue Path();
OptionValue Profile();
OptionValue Test();

// A value as read: a number (counts, words, flags), a decimal or a text (paths, profiles, tests).
struct OptionInput {
  int number = 0;
  double decimal = 0;
  std::string text;
};

// Why a value was refused, in pieces for each front end to word.
struct Refusal {
  enum class Kind {
    NotA,     // `expected` says what the value should be: "a whole number from 1 to 100000", "real or virtual"
    Empty,    // a path with no name
    Unknown,  // no `noun` ("device", "test") is called so; `known` lists the `listName` ("profiles", "tests")
  };
  Kind kind = Kind::NotA;
  std::string expected, noun, listName;
  std::vector<std::string> known;
};

// Reads `text` as `value` describes it. False with *why filled (either pointer may be null).
bool ReadOptionValue(const OptionValue& value, std::string_view text, OptionInput* out, Refusal* why);
// The word that stands for `number` ("" when none does).
std::string WordOf(const OptionValue& value, int number);
// Words joined by `separator`.
std::string Joined(const std::vector<std::string>& words, std::string_view separator);

// How a row reaches the field it fills: `fill` writes a read value into the record, `read` gives the
// field's value in the same form (for the default the help shows; null when there is none to show).
template <typename Record>
struct FieldAccess {
  void (*fill)(Record&, const OptionInput&);
  OptionInput (*read)(const Record&);
};

namespace detail {
template <typename T>
struct MemberOf;
template <typename R, typename F>
struct MemberOf<F R::*> {
  using Record = R;
  using Type = F;
};
}  // namespace detail

// The access to one field of a record: an int, a double, a bool, an enum or a std::string.
template <auto Member>
constexpr auto Field() {
  using Record = typename detail::MemberOf<decltype(Member)>::Record;
  using Type = typename detail::MemberOf<decltype(Member)>::Type;
  return FieldAccess<Record>{
      [](Record& record, const OptionInput& in) {
        if constexpr (std::is_same_v<Type, std::string>) {
          record.*Member = in.text;
        } else if constexpr (std::is_same_v<Type, double>) {
          record.*Member = in.decimal;
        } else if constexpr (std::is_same_v<Type, bool>) {
          record.*Member = in.number != 0;
        } else {
          record.*Member = static_cast<Type>(in.number);
        }
      },
      [](const Record& record) {
        OptionInput in;
        if constexpr (std::is_same_v<Type, std::string>) {
          in.text = record.*Member;
        } else if constexpr (std::is_same_v<Type, double>) {
          in.decimal = record.*Member;
        } else {
          in.number = static_cast<int>(record.*Member);
        }
        return in;
      }};
}

template <typename Record>
struct OptionRow {
  const char* names;      // CLI11's: "-r,--runs", "--clock"; without '-', the operands ("TEST")
  const char* parameter;  // the page's address parameter, or nullptr
  OptionReach reach;
  OptionValue value;
  FieldAccess<Record> field;
  const char* typeName;   // the value's name in the help ("N", "DIR"); words name themselves ("real|virtual")
  std::string help;       // "{default}", "{low}", "{high}" filled in
};

using BenchOption = OptionRow<BenchRequest>;

// The bench request's options, in the order the help lists them.
std::span<const BenchOption> BenchOptions();
// The first row whose value is of `kind`: Test, the tests to run (the command line's operands, the
// page's bench=); Profile, the display profile.
const BenchOption& OptionFor(OptionValue::Kind kind);
// The row the page knows as `parameter`, or null.
const BenchOption* FindPageOption(std::string_view parameter);
// The page's parameters, in alphabetical order.
std::vector<std::string> PageParameters();

// A row's help line and the name of its value, as the help shows them.
template <typename Record>
std::string HelpOf(const OptionRow<Record>& row);
template <typename Record>
std::string TypeNameOf(const OptionRow<Record>& row) {
  if (row.value.kind != OptionValue::Kind::Words) return row.typeName ? row.typeName : "";
  std::vector<std::string> words;
  for (const OptionWord& word : row.value.words) words.push_back(word.word);
  return Joined(words, "|");
}

// A decimal as the options write it: "1", "0.5" (at most six significant digits).
std::string DecimalText(double number);

// The clock's name as the options spell it ("real", "virtual").
std::string ClockWord(handheld::ClockKind clock);

// --- Implementation of the template above.
std::string FillHelp(std::string help, const OptionValue& value, const OptionInput* initial);

template <typename Record>
std::string HelpOf(const OptionRow<Record>& row) {
  if (!row.field.read) return FillHelp(row.help, row.value, nullptr);
  const OptionInput initial = row.field.read(Record{});
  return FillHelp(row.help, row.value, &initial);
}

}  // namespace frontend
