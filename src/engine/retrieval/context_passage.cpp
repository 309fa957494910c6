/*
 * Widens a hit into the passage shown around it: up to `before` units ahead and `after` units
 * behind, each clamped to the text, with both edges then settled by pair_safe_start and
 * pair_safe_end.
 */
#include "engine/retrieval/context_passage.h"

#include <algorithm>

#include "engine/common/text.h"

namespace lantaro {

Passage context_passage(std::u16string_view text, Hit hit, std::size_t before, std::size_t after) {
  const std::size_t size = text.size();
  const std::size_t hit_start = std::min(hit.start, size);
  // A hit reaching past the text is cut at its end: size 10, start 8, length 5 ends at 10.
  const std::size_t hit_end = hit_start + std::min(hit.length, size - hit_start);
  const std::size_t start =
      pair_safe_start(text, hit_start - std::min(before, hit_start), hit_start);
  const std::size_t end = pair_safe_end(text, hit_end + std::min(after, size - hit_end), hit_end);
  return {start, end - start};
}

}  // namespace lantaro
