// The device's two fonts, loaded through its file mapping, and line drawing for the window system.
#include "handheld/text.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "handheld/files.h"
#include "handheld/font.h"

namespace handheld {
namespace {

// Regular, then bold.
constexpr const WCHAR* kFontFiles[2] = {u"\\Windows\\Fonts\\QuorvaneSans.qbf",
                                        u"\\Windows\\Fonts\\QuorvaneSans-Bold.qbf"};
constexpr DWORD kMaxFontFileBytes = 1 << 20;

// Stands in when the device has no usable font: a space and a box for every other character, with
// the real font's line metrics and 6 pixels a character, so that menus and boxes keep their layout
// and a person still sees where the texts are.
std::shared_ptr<const Font> BoxFont() {
  static const std::shared_ptr<const Font> boxes = [] {
    auto font = std::make_shared<Font>();
    font->name = "boxes";
    font->pixelSize = kFontPixels;
    font->lineHeight = kFontPixels + 2;
    font->ascent = 10;
    constexpr int kWidth = 5, kHeight = 8;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool edge = x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1;
        font->coverage.push_back(edge ? 255 : 0);
      }
    }
    font->glyphs.push_back(Glyph{0x20, 0, 0, 0, 0, 0, 6});
    font->glyphs.push_back(Glyph{0xFFFD, 0, kWidth, kHeight, 0, -kHeight, 6});
    font->missing = 1;
    return font;
  }();
  return boxes;
}

bool ReadFont(const WCHAR* path, Font* font, std::string* error) {
  HANDLE file = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // The file layer recorded why ("is a folder", "cannot be opened: Too many open files").
    const std::u16string_view wide = path;
    const std::string narrow(wide.begin(), wide.end());
    *error = "it is missing";
    for (const DeviceFileProblem& problem : DeviceFileProblems())
      if (problem.path == narrow) *error = "it " + problem.why;
    return false;
  }
  std::vector<uint8_t> bytes(kMaxFontFileBytes + 1);
  DWORD got = 0;
  const BOOL read = ReadFile(file, bytes.data(), kMaxFontFileBytes + 1, &got, nullptr);
  CloseHandle(file);
  if (!read) {
    *error = "it cannot be read";
    return false;
  }
  if (got > kMaxFontFileBytes) {
    *error = "it is larger than 1 MB";
    return false;
  }
  return ParseFont(bytes.data(), got, font, error);
}

// The fonts of one device root, read the first time text is measured or drawn after the root was set
// (at start-up: the task bar's first drawing), and kept while the root stays the same.
struct DeviceFonts {
  bool loaded = false;
  std::string root;
  bool own = false;  // false: the box font stands in
  std::shared_ptr<const Font> faces[2];
};

std::mutex fontsMutex;
DeviceFonts fonts;

void LoadFonts(const std::string& root) {
  fonts.loaded = true;
  fonts.root = root;
  std::string problems[2];
  for (int i = 0; i < 2; ++i) {
    auto font = std::make_shared<Font>();
    if (!root.empty() && ReadFont(kFontFiles[i], font.get(), &problems[i])) {
      fonts.faces[i] = std::move(font);
    } else {
      fonts.faces[i] = nullptr;
    }
  }
  fonts.own = fonts.faces[0] != nullptr || fonts.faces[1] != nullptr;
  for (int i = 0; i < 2; ++i) {
    if (fonts.faces[i] != nullptr) continue;
    fonts.faces[i] = fonts.own ? fonts.faces[1 - i] : BoxFont();
    // Without a root there is no device to speak of (unit tests of the window system); otherwise
    // a broken or missing font is a broken install, worth one line.
    if (!root.empty()) {
      const std::u16string_view path = kFontFiles[i];
      std::fprintf(stderr, "quorvane: warning: the device font %s cannot be used (%s); %s\n",
                   std::string(path.begin(), path.end()).c_str(), problems[i].c_str(),
                   fonts.own ? "the other weight stands in" : "texts show as boxes");
    }
  }
}

std::shared_ptr<const Font> FontFor(FontWeight weight) {
  const std::string root = DeviceRoot();
  std::lock_guard<std::mutex> lock(fontsMutex);
  if (!fonts.loaded || fonts.root != root) LoadFonts(root);
  return fonts.faces[weight == FontWeight::Bold ? 1 : 0];
}

}  // namespace

bool FontAvailable() {
  FontFor(FontWeight::Regular);
  std::lock_guard<std::mutex> lock(fontsMutex);
  return fonts.own;
}

int TextWidth(std::u16string_view text, FontWeight weight) { return LineWidth(*FontFor(weight), text); }

int LineHeight(FontWeight weight) { return FontFor(weight)->lineHeight; }

void RasterizeTextLine(int x, int y, std::u16string_view text, FontWeight weight, const CoveragePaint& paint) {
  RasterizeLine(*FontFor(weight), x, y, text, paint);
}

void DrawTextLine(const Clip& clip, int x, int y, std::u16string_view text, uint16_t color, FontWeight weight) {
  RasterizeTextLine(x, y, text, weight,
                    [&](int px, int py, unsigned coverage) { BlendPixel(clip, px, py, color, coverage); });
}

std::vector<std::u16string> WrapText(std::u16string_view text, int width, FontWeight weight) {
  std::vector<std::u16string> lines;
  size_t paragraphStart = 0;
  while (paragraphStart <= text.size()) {
    size_t paragraphEnd = text.find(u'\n', paragraphStart);
    if (paragraphEnd == std::u16string_view::npos) paragraphEnd = text.size();
    std::u16string_view paragraph = text.substr(paragraphStart, paragraphEnd - paragraphStart);
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
    std::u16string line;
    size_t pos = 0;
    while (pos < paragraph.size()) {
      size_t wordEnd = paragraph.find(u' ', pos);
      if (wordEnd == std::u16string_view::npos) wordEnd = paragraph.size();
      const std::u16string_view word = paragraph.substr(pos, wordEnd - pos);
      std::u16string candidate = line.empty() ? std::u16string(word) : line + u' ' + std::u16string(word);
      if (!line.empty() && TextWidth(candidate, weight) > width) {
        lines.push_back(line);
        line = std::u16string(word);
      } else {
        line = std::move(candidate);
      }
      pos = wordEnd + 1;
    }
    lines.push_back(line);
    paragraphStart = paragraphEnd + 1;
  }
  return lines;
}

}  // namespace handheld

namespace handheld {

int DrawTextBox(const Clip& clip, RECT* rect, std::u16string_view text, UINT format, uint16_t color, FontWeight weight) {
  std::u16string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && (format & kDtNoPrefix) == 0) {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        shown += u'&';
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  const int width = rect->right - rect->left;
  std::vector<std::u16string> lines;
  if ((format & kDtSingleLine) != 0) {
    std::u16string line;
    for (char16_t c : shown) line += (c == u'\n' || c == u'\r') ? u' ' : c;
    lines.push_back(line);
  } else if ((format & kDtWordBreak) != 0) {
    lines = WrapText(shown, width, weight);
  } else {
    lines = WrapText(shown, 1 << 30, weight);
  }
  const int lineHeight = LineHeight(weight);
  const int height = lineHeight * static_cast<int>(lines.size());
  if ((format & kDtCalcRect) != 0) {
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, TextWidth(line, weight));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = rect->top;
  if ((format & kDtSingleLine) != 0 && (format & kDtVCenter) != 0) {
    y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  } else if ((format & kDtSingleLine) != 0 && (format & kDtBottom) != 0) {
    y = rect->bottom - lineHeight;
  }
  Clip boxClip = clip;
  if ((format & kDtNoClip) == 0) boxClip.bounds = Intersect(clip.bounds, *rect);
  for (const auto& line : lines) {
    const int lineWidth = TextWidth(line, weight);
    int x = rect->left;
    if ((format & kDtCenter) != 0) {
      x = rect->left + (width - lineWidth) / 2;
    } else if ((format & kDtRight) != 0) {
      x = rect->right - lineWidth;
    }
    DrawTextLine(boxClip, x, y, line, color, weight);
    y += lineHeight;
  }
  return height;
}

void DrawPushButton(const Clip& clip, const RECT& rect, std::u16string_view text, FontWeight weight) {
  FillRect(clip, rect, Rgb(214, 211, 206));
  HorizontalLine(clip, rect.left, rect.right, rect.top + 1, kWhite);
  HorizontalLine(clip, rect.left, rect.right, rect.bottom - 2, Rgb(128, 128, 128));
  FrameRect(clip, rect, kBlack);
  RECT textRect = rect;
  DrawTextBox(clip, &textRect, text, kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix, kBlack, weight);
}

}  // namespace handheld
