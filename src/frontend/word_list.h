// A list of words in a message, joined as a sentence joins them: "a, b and c", "x, y or z".
#pragma once
#include <string>
#include <vector>

namespace frontend {

// `words` with commas between them and `last` ("and", "or") before the last one.
inline std::string JoinWords(const std::vector<std::string>& words, const char* last) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? std::string(" ") + last + " " : std::string(", ");
    text += words[i];
  }
  return text;
}

}  // namespace frontend
