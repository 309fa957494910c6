/*
 * Builds one dispersion row for each run of result items that share a document, so items of one
 * document must sit next to each other in the list. Each row takes its length from the document's
 * decoded text and each hit's place from the hit's start offset.
 */
#include "engine/analysis/dispersion.h"

#include <algorithm>

#include "engine/common/text.h"

namespace lantaro {

DispersionTable dispersion_of(const ResultList& hits, const AnalysisOptions& options) {
  DispersionTable table;
  for (std::size_t first = 0; first < hits.items.size();) {
    if (options.cancel && options.cancel->load()) {
      table.end.cancelled = true;
      table.rows.clear();
      return table;
    }
    const std::uint32_t document = hits.items[first].document;
    DispersionRow row;
    row.document = document;
    row.name = hits.documents.at(document).display_name;
    std::size_t units = 0;
    if (document < hits.texts.size() && hits.texts[document]) {
      const std::u16string& text = *hits.texts[document];
      units = text.size();
      // A character outside the basic plane takes two UTF-16 units, a high and a low surrogate, so
      // subtracting the low surrogates counts characters: 10 units holding one such pair give a
      // length of 9.
      const auto pairs = std::count_if(text.begin(), text.end(), is_low_surrogate);
      row.length = units - static_cast<std::size_t>(pairs);
    }
    std::size_t last = first;
    for (; last < hits.items.size() && hits.items[last].document == document; ++last) {
      row.items.push_back(last);
      const double at = static_cast<double>(hits.items[last].hit_start);
      // Places are measured in UTF-16 units, not characters, and capped at 1. When the text is
      // missing, every place is 0.
      row.places.push_back(units ? std::min(1.0, at / static_cast<double>(units)) : 0);
    }
    row.hits = last - first;
    // For example, 3 hits in 6,000 characters give 5. A row with no text reads 0 rather than
    // dividing by zero.
    row.per_ten_thousand =
        row.length ? static_cast<double>(row.hits) * 1e4 / static_cast<double>(row.length) : 0;
    table.rows.push_back(std::move(row));
    first = last;
    if (options.progress) options.progress(document + 1, hits.documents.size());
  }
  return table;
}

}  // namespace lantaro
