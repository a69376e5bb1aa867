// Pixel art for icon 101 and bitmap 107, kept as readable character grids.
//
// Each picture is a block of text, one character per pixel, rows top to bottom. Its legend string
// names the palette: the character at legend position i stands for palette entry i. The grids are
// turned into palette indexes at compile time; a grid of the wrong size, or one holding a character
// its legend does not name, stops the build instead of drawing a wrong pixel.
#include "app/art.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "app/resource_ids.h"

namespace {

template <size_t L>
constexpr int LegendIndex(const char (&legend)[L], char c) {
  for (size_t i = 0; i + 1 < L; ++i) {
    if (legend[i] == c) return static_cast<int>(i);
  }
  return -1;
}

template <size_t W, size_t H, size_t N, size_t L>
constexpr bool GridIsWellFormed(const char (&grid)[N], const char (&legend)[L]) {
  if (N != W * H + 1) return false;  // the literal's terminator is the one extra byte
  for (size_t i = 0; i < W * H; ++i) {
    if (LegendIndex(legend, grid[i]) < 0) return false;
  }
  return true;
}

template <size_t W, size_t H, size_t N, size_t L>
constexpr std::array<uint8_t, W * H> GridToIndexes(const char (&grid)[N], const char (&legend)[L]) {
  std::array<uint8_t, W * H> indexes{};
  for (size_t i = 0; i < W * H && i < N; ++i) {
    int index = LegendIndex(legend, grid[i]);
    indexes[i] = static_cast<uint8_t>(index < 0 ? 0 : index);
  }
  return indexes;
}

// Icon 101: a cow-skinned bull's head seen from the front, with a brass ring in its nose.
constexpr char kIconLegend[] = ".KDWwHhPpNEY";
constexpr uint32_t kIconPalette[] = {
    0x1E3A5F,  // . night blue background
    0x141414,  // K black hide
    0x464646,  // D dark grey ear rim
    0xF4F0E6,  // W white hide
    0xC8C4BA,  // w shaded white
    0xE8DCB0,  // H horn ivory
    0x8C7850,  // h horn shadow and tips
    0xE8A0A0,  // P muzzle pink
    0xB86868,  // p muzzle shadow
    0x502828,  // N nostril
    0xFAFAFA,  // E glint in the eye
    0xD8B040,  // Y brass ring
};
constexpr char kIconGrid[] =
    "................................"
    ".h............................h."
    ".hh..........................hh."
    "..hH........................Hh.."
    "..hHH......................HHh.."
    "...hHH....................HHh..."
    "....hHHH................HHHh...."
    ".....hHHHH..KKKKKKKK..HHHHh....."
    "......hhHHKKKKKKKKKKKKHHhh......"
    "........HKKKKKKKWKKKKKKH........"
    "..DDDD..KKKKKKWWWWKKKKKK..DDDD.."
    ".DKKKKDKKKKKKWWWWWWKKKKKKDKKKKD."
    ".DKKppKKKKKKWWWWWWWWWKKKKKppKKD."
    "..DKKKDKKKKWWWWWWWWWWWKKKDKKKD.."
    "....DD.KKWWWWWWWWWWWWWWWKK.DD..."
    ".......KwKEWWWWWWWWWWWEKwK......"
    ".......KwEKWWWWWWWWWWWKEwK......"
    ".......KKwwWWWWWWWWWWWwwKK......"
    "........KWWWWWWWWWWWWWWWK......."
    "........KKWWWWWWWWWWWWWKK......."
    "........wKKWWWWWWWWWWWWWw......."
    ".........wKWWWWWWWWWWWWw........"
    ".........PPPPPPPPPPPPPPP........"
    "........PPPPPPPPPPPPPPPPP......."
    "........PPPPPPPPPPPPPPPPP......."
    ".......PPNNPPPPPPPPPPPNNPP......"
    ".......PPNNPPPPPPPPPPPNNPP......"
    ".......pPPPPPPYYYYYPPPPPPp......"
    "........pPPPPYPPPPPYPPPPp......."
    ".........ppPPYPPPPPYPPpp........"
    "...........ppYppppYppp.........."
    "..............YYYY..............";
static_assert(sizeof(kIconPalette) / sizeof(kIconPalette[0]) == sizeof(kIconLegend) - 1);
static_assert(sizeof(kIconLegend) - 1 <= 16);
static_assert(GridIsWellFormed<32, 32>(kIconGrid, kIconLegend), "icon grid: 32 x 32 legend characters");
constexpr auto kIconIndexes = GridToIndexes<32, 32>(kIconGrid, kIconLegend);

// Bitmap 107: the bull standing in a meadow under a summer sky, seen from its left side.
constexpr char kAboutLegend[] = "ScGgKDWwHhPNEY";
constexpr uint32_t kAboutPalette[] = {
    0x96C8F0,  // S sky
    0xFAFAFA,  // c cloud
    0x5AAA46,  // G grass
    0x327828,  // g dark grass
    0x141414,  // K black hide, hooves
    0x464646,  // D dark grey ear
    0xF4F0E6,  // W white hide
    0xC8C4BA,  // w shaded white
    0xE8DCB0,  // H horn ivory
    0x8C7850,  // h horn shadow
    0xE8A0A0,  // P muzzle pink
    0x502828,  // N nostril
    0xFAFAFA,  // E glint in the eye
    0xD8B040,  // Y brass ring
};
constexpr char kAboutGrid[] =
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS"
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS"
    "SSSSSccccSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS"
    "SSSSccccccccSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSShSS"
    "SSSSSSSSSSSSSSSSSSSSSSSSccccSSSSSSSSSSSSSSSSHhSS"
    "SSSSSSSSSSSSSSSSSSSSSSScccccccSSSSSSSSSSSSSHHSSS"
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSHHSSSS"
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSWWWWSSSSSSSHHhSSSS"
    "SSSSSSSSSSSSSSSSSSSSSSSSSSSWWWWWWWWSSSSSKKKKSSSS"
    "SSSSSSSSSSSSSSSSSSSSSSSSSKKKKWWWWWWWSSSKKKKKKSSS"
    "SSSSSSSSSWWWWWWWWWWWWWWKKKKKKKWWWWWWWKKKKKKKKDDS"
    "SSSSSSSSWWWWWWWWWWWWWWWKKKKKKKWWWWWWKKKKKKKKKKDS"
    "SSSSSSSWWWWWWKKKKKWWWWWWKKKKKWWWWWWWKKEWKKWWKSSS"
    "SSSSSSKWWWWWKKKKKKKWWWWWWWWWWWWWWWWWWKKKKWWWWSSS"
    "SSSSSKSKWWWWKKKKKKKWWWWWWWWWWWWWWWWWWWKKWWWWWWSS"
    "SSSSKSSKKWWWWKKKKKWWWWWWWWWWKKKKWWWWWWWWWWWWWWSS"
    "SSSSKSSKKKWWWWWWWWWWWWWWWWWKKKKKKWWWWWWWWWWPPPPS"
    "SSSSKSSKKKWWWWWWWWWWWWWWWWWWKKKKWWWWWwWWWWPPPPPS"
    "SSSSKSSKKWWWWWWWWWWWKKKWWWWWWWWWWWWWwwSwwPPNPPSS"
    "SSSKKSSSWWWWWWWWWWWKKKKKWWWWWWWWWWWwwSSSSSPPPSSS"
    "SSSKKSSSSWWWWWWWWWWWKKKWWWWWWWWWWWWwSSSSSSSYSSSS"
    "SSSSSSSSSwWWWWWWWWWWWWWWWWWWWWWWWWWSSSSSSSSSSSSS"
    "SSSSSSSSSSwWWWwwWWSSSSSSSSSSSwWWwwWWSSSSSSSSSSSS"
    "SSSSSSSSSSwWWSwwWWSSSSSSSSSSSwWWSwwWSSSSSSSSSSSS"
    "SSSSSSSSSSwWWSSwWWSSSSSSSSSSSwWWSwwWSSSSSSSSSSSS"
    "SSSSSSSSSSwWWSSwWWSSSSSSSSSSSwWWSSwWWSSSSSSSSSSS"
    "SSSSSSSSSSwWWSSwwWSSSSSSSSSSSwWWSSwwWSSSSSSSSSSS"
    "GGGGGGGGGGKKKGGKKKGGGGGGGGGGGKKKGGKKKGGGGGGGGGGG"
    "gGGGGgGGGGGGGGgGGGGGGGGGGGgGGGGGGGgGGGGGGGGGGGgG"
    "GGGgGGGGGGGgGGGGGGGGgGGGGGGGGGGgGGGGGGGGgGGGGGGG"
    "gggggggggggggggggggggggggggggggggggggggggggggggg"
    "gggggggggggggggggggggggggggggggggggggggggggggggg";
static_assert(sizeof(kAboutPalette) / sizeof(kAboutPalette[0]) == sizeof(kAboutLegend) - 1);
static_assert(sizeof(kAboutLegend) - 1 <= 16);
static_assert(GridIsWellFormed<48, 32>(kAboutGrid, kAboutLegend), "About grid: 48 x 32 legend characters");
constexpr auto kAboutIndexes = GridToIndexes<48, 32>(kAboutGrid, kAboutLegend);

}  // namespace

constexpr BitmapResource kIcon101 = {IDI_APPICON, 32, 32, kIconPalette, std::size(kIconPalette), kIconIndexes.data()};
constexpr BitmapResource kAboutBitmap107 = {IDB_ABOUT, 48, 32, kAboutPalette, std::size(kAboutPalette),
                                            kAboutIndexes.data()};
