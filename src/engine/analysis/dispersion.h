#pragma once
// Where a search's hits lie in each document that has any: the rows of the dispersion plot.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/document_pass.h"
#include "engine/retrieval/result_list.h"

namespace lantaro {

struct DispersionRow {
  std::uint32_t document = 0;  // index into the result list's documents
  std::u16string name;
  std::uint64_t length = 0;  // characters (a character outside the basic plane is one)
  std::uint64_t hits = 0;
  double per_ten_thousand = 0;  // hits per 10,000 characters
  // Each hit's place in the document, 0 … 1, and its item in the list, in text order.
  std::vector<double> places;
  std::vector<std::size_t> items;
};

struct DispersionTable {
  std::vector<DispersionRow> rows;  // document order
  AnalysisEnd end;
};

// Reads the documents' texts (decoded once, as the list keeps them) for their lengths.
DispersionTable dispersion_of(const ResultList& hits, const AnalysisOptions& options = {});

}  // namespace lantaro
