#include "engine/retrieval/collation.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/common/unicode_data.h"

namespace lantaro {
namespace {
constexpr char32_t kCodePoints = 0x110000;
constexpr int kNoStrokes = 999;
}  // namespace

// The ranks of the Han characters under one order, in pages of 256 code points; pages without Han
// characters are not kept. 0 stands for "not Han".
class RankTable {
 public:
  explicit RankTable(Collation collation);
  std::uint32_t rank(char32_t c) const {
    const Page* page = pages_[c >> 8].get();
    const std::uint32_t han = page ? (*page)[c & 0xFF] : 0;
    return han ? han : static_cast<std::uint32_t>(c);
  }

 private:
  using Page = std::array<std::uint32_t, 256>;
  std::vector<std::unique_ptr<Page>> pages_ = std::vector<std::unique_ptr<Page>>(kCodePoints >> 8);
};

namespace {

// What a Han character is sorted by: compared as a tuple, the code point last.
struct HanKey {
  int group;            // pinyin: 0 with a reading, 1 without; strokes: 0 with a count, 1 without
  std::string letters;  // pinyin only
  int tone;
  int strokes;
  char32_t c;
  bool operator<(const HanKey& o) const {
    return std::tie(group, letters, tone, strokes, c) <
           std::tie(o.group, o.letters, o.tone, o.strokes, o.c);
  }
};

HanKey han_key(char32_t c, Collation collation) {
  const int counted = total_strokes(c);
  const int strokes = counted > 0 ? counted : kNoStrokes;
  if (collation == Collation::Strokes) return {counted > 0 ? 0 : 1, {}, 0, strokes, c};
  if (const std::optional<MandarinReading> reading = mandarin_reading(c))
    return {0, std::string(reading->letters), reading->tone, strokes, c};
  return {1, {}, 0, strokes, c};
}

}  // namespace

RankTable::RankTable(Collation collation) {
  std::vector<HanKey> keys;
  for (char32_t c = 0; c < kCodePoints; ++c)
    if (is_han(c)) keys.push_back(han_key(c, collation));
  std::sort(keys.begin(), keys.end());
  static_assert(kCodePoints < kRankLimit);
  if (keys.size() >= kRankLimit - kCodePoints) keys.resize(kRankLimit - kCodePoints - 1);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const char32_t c = keys[i].c;
    std::unique_ptr<Page>& page = pages_[c >> 8];
    if (!page) page = std::make_unique<Page>();  // zero-filled: not Han
    (*page)[c & 0xFF] = kCodePoints + static_cast<std::uint32_t>(i);
  }
}

std::optional<Collation> collation_from_name(std::string_view name) {
  if (name == "codepoint") return Collation::CodePoint;
  if (name == "pinyin") return Collation::Pinyin;
  if (name == "strokes") return Collation::Strokes;
  return std::nullopt;
}

CollationRanks::CollationRanks(Collation collation) : table_(nullptr) {
  if (collation == Collation::Pinyin) {
    static const RankTable pinyin(Collation::Pinyin);
    table_ = &pinyin;
  } else if (collation == Collation::Strokes) {
    static const RankTable strokes(Collation::Strokes);
    table_ = &strokes;
  }
}

std::uint32_t CollationRanks::operator()(char32_t c) const {
  if (!table_ || c >= kCodePoints) return static_cast<std::uint32_t>(c);
  return table_->rank(c);
}

}  // namespace lantaro
