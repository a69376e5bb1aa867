// The script language: every action, comments, and the line number of the first bad line.
#include <gtest/gtest.h>

#include "frontend/batch/script.h"

namespace {

using batch::ParseScript;
using batch::ScriptAction;

TEST(Script, ParsesEveryAction) {
  std::vector<ScriptAction> actions;
  std::string error;
  ASSERT_TRUE(ParseScript("# open About\n"
                          "ctrl a   # the accelerator\n"
                          "\n"
                          "menu 40014\n"
                          "key start\n"
                          "tap 239 319\n"
                          "answer yes\n"
                          "wait 250\n"
                          "idle\n"
                          "shot out.png\n"
                          "  dump frame.rgb565  \n"
                          "ctrl Q\n",
                          &actions, &error))
      << error;
  // ASSERT rather than EXPECT, because the checks below index up to actions[9] and would read past
  // the end of a shorter vector.
  ASSERT_EQ(actions.size(), 10u);
  EXPECT_EQ(actions[0].kind, ScriptAction::Ctrl);
  EXPECT_EQ(actions[0].letter, 'a');
  EXPECT_EQ(actions[0].line, 2);
  EXPECT_EQ(actions[1].kind, ScriptAction::Menu);
  EXPECT_EQ(actions[1].number, 40014u);
  EXPECT_EQ(actions[2].key, handheld::Key::Start);
  // 239 and 319 are the largest coordinates taken; the table of bad lines below has 240 and 320
  // refused.
  EXPECT_EQ(actions[3].x, 239);
  EXPECT_EQ(actions[3].y, 319);
  EXPECT_EQ(actions[4].answer, handheld::BoxAnswer::Yes);
  EXPECT_EQ(actions[5].number, 250u);
  EXPECT_EQ(actions[6].kind, ScriptAction::Idle);
  EXPECT_EQ(actions[7].file, "out.png");
  EXPECT_EQ(actions[8].kind, ScriptAction::Dump);
  EXPECT_EQ(actions[8].file, "frame.rgb565");
  // The script says "ctrl Q"; the letter is stored in lower case.
  EXPECT_EQ(actions[9].letter, 'q');
  EXPECT_EQ(actions[9].line, 12);
}

TEST(Script, TheFirstBadLineIsNamed) {
  struct Case {
    // A std::string, not a char pointer, so that a text can carry a NUL byte and whatever follows
    // it.
    std::string text;
    const char* expected;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"jump 3\n", "line 1: unknown action 'jump'"},
      {"idle\n\n# fine\nmenu\n", "line 4: expected 'menu ID'"},
      {"menu 0\n", "line 1: '0' is not a menu ID"},
      {"menu 40014x\n", "line 1: '40014x'"},
      {"menu 70000\n", "line 1: '70000'"},
      {"key home\n", "line 1: unknown key 'home'"},
      {"key\n", "line 1: expected 'key NAME'"},
      {"ctrl ab\n", "line 1: 'ab' is not a letter"},
      {"ctrl 1\n", "line 1: '1' is not a letter"},
      {"tap 240 0\n", "line 1: '240 0' is not a screen pixel"},
      {"tap 0 320\n", "line 1: '0 320'"},
      {"tap -1 5\n", "line 1: '-1 5'"},
      {"tap 5\n", "line 1: expected 'tap X Y'"},
      {"answer maybe\n", "line 1: 'maybe' is not ok, yes or no"},
      {"wait soon\n", "line 1: 'soon' is not a number of milliseconds"},
      {"wait -5\n", "line 1: '-5'"},
      {"idle now\n", "line 1: expected 'idle'"},
      {"shot\n", "line 1: expected 'shot FILE.png'"},
      {"dump a b\n", "line 1: expected 'dump FILE.rgb565'"},
      {"idle\nidle\nIDLE\nmenu x\n", "line 3: unknown action 'IDLE'"},
      // A NUL would cut a file name short (the file "a" written for "a\0b.png"): no line holds one, not
      // even in a comment; a file name holds no other control character either.
      {"shot a\0b.png\n"s, "line 1: holds a NUL byte"},
      {"idle\ndump frame.rgb565\0\n"s, "line 2: holds a NUL byte"},
      {"idle # a\0b\n"s, "line 1: holds a NUL byte"},
      {"shot a\x1b]0;x\x07.png\n", "line 1: 'a\\x1b]0;x\\x07.png' is not a file name (it holds a control character)"},
      {"dump a\x7f\x01.rgb565\n", "line 1: 'a\\x7f\\x01.rgb565' is not a file name"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a message left by the row before cannot satisfy this one.
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, &actions, &error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so 0 means the message
    // begins with the expected text; anything else gives npos.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.text << " -> " << error;
  }
}

TEST(Script, EmptyAndCommentOnlyScriptsHaveNoActions) {
  std::vector<ScriptAction> actions;
  std::string error;
  EXPECT_TRUE(ParseScript("", &actions, &error));
  // A line of spaces, a # with no space after it and a CR before the newline all leave nothing to
  // run.
  EXPECT_TRUE(ParseScript("# nothing\n   \n#menu 1\r\n", &actions, &error)) << error;
  EXPECT_TRUE(actions.empty());
}

}  // namespace
