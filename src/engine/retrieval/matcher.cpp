/*
 * Finds the hits of a search request in decoded UTF-16 text. make_matcher picks a PatternMatcher
 * when the request carries a compiled pattern, else a LiteralMatcher for one or two keywords; each
 * also builds, once, a byte prefilter from the runs of characters its hits need. KeywordFinder
 * holds a keyword either as its own code units or, when folding gives some character other forms,
 * as a list of form texts per character, and finds, measures and lists its occurrences. For two
 * keywords, find_pairs walks the first keyword's occurrences and asks a ForwardCache for the next
 * line break and second keyword, so neither is scanned for twice over the same stretch.
 */
#include "engine/retrieval/matcher.h"

#include <algorithm>
#include <utility>

#include "engine/common/text.h"
#include "engine/common/unicode_data.h"
#include "engine/retrieval/text_scan.h"

namespace lantaro {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// find_line_break answers s.size() when there is no break, so any other answer means a break
// exists.
bool has_line_break(std::u16string_view s) { return scan::find_line_break(s, 0) != s.size(); }

// The code points of a text; a lone surrogate stands for itself.
std::vector<char32_t> code_points(std::u16string_view s) {
  std::vector<char32_t> out;
  // code_point_at sets units to the code units it read, so a surrogate pair moves i by 2 and
  // yields one code point.
  for (std::size_t i = 0, units = 1; i < s.size(); i += units)
    out.push_back(code_point_at(s, i, units));
  return out;
}

std::u16string text_of(char32_t c) {
  std::u16string text;
  append_code_point(text, c);
  return text;
}

// Candidates p only ever grow, so the next line break and the next second keyword at or after
// a position are looked up again only once the scan has passed the previous answer. That keeps a
// two-keyword search linear in the text even for a large N.
class ForwardCache {
 public:
  ForwardCache(std::u16string_view text, const KeywordFinder& second)
      : text_(text), second_(second) {}

  std::size_t line_break_from(std::size_t pos) {
    // The cached break is kept while it is still at or after pos: with a break at 40, queries from
    // 10 and 25 reuse it, and one from 41 scans again.
    if (break_ == npos || break_ < pos) break_ = scan::find_line_break(text_, pos);
    return break_;
  }
  // npos when the second keyword does not occur at or after pos.
  std::size_t second_from(std::size_t pos, std::size_t& length) {
    if (second_done_) return npos;
    // Once a scan finds nothing, no later position can find anything, so second_done_ ends every
    // later call at once.
    if (second_pos_ == npos || second_pos_ < pos) {
      second_pos_ = second_.find(text_, pos, second_length_);
      if (second_pos_ == npos) second_done_ = true;
    }
    length = second_length_;
    return second_pos_;
  }

 private:
  std::u16string_view text_;
  const KeywordFinder& second_;
  std::size_t break_ = npos;
  std::size_t second_pos_ = npos, second_length_ = 0;
  bool second_done_ = false;
};

// The usable runs of a prefilter; a run that is not usable is no anchor.
BytePrefilter prefilter_of(const PrefilterRuns& runs) {
  // With no usable anchor both pointers stay null, and documents are decoded whole.
  if (!runs.anchor.usable()) return {};
  return {&runs.anchor, runs.other.usable() ? &runs.other : nullptr};
}

}  // namespace

FormsOf forms_of(FoldLevel level) {
  // An empty function makes every KeywordFinder keep its keyword literal.
  if (level == FoldLevel::None) return {};
  const VariantFold fold =
      level == FoldLevel::Traditional ? VariantFold::Traditional : VariantFold::Variants;
  return [fold](char32_t c) { return variant_forms(c, fold); };
}

KeywordFinder::KeywordFinder(std::u16string_view keyword, const FormsOf& forms) {
  min_length_ = keyword.size();
  bool folds = false;
  if (forms) {
    for (char32_t c : code_points(keyword)) {
      // Each character's choice lists the character itself first, then its forms.
      std::vector<std::u16string>& choice = forms_.emplace_back(1, text_of(c));
      for (char32_t f : forms(c)) choice.push_back(text_of(f));
      folds = folds || choice.size() > 1;
    }
  }
  // No character has another form, so the keyword is matched by its code units alone and can start
  // only with its first unit.
  if (!folds) {
    forms_.clear();
    literal_ = keyword;
    if (!keyword.empty()) first_units_.assign(1, keyword.front());
    return;
  }
  // The shortest possible occurrence: forms of 1 and 2 units for the first character and 1 unit
  // for the second give 2.
  min_length_ = 0;
  for (const auto& choice : forms_) {
    std::size_t shortest = choice.front().size();
    for (const std::u16string& form : choice) shortest = std::min(shortest, form.size());
    min_length_ += shortest;
  }
  // Distinct first code units of the first character's forms; a candidate position must start with
  // one of them.
  for (const std::u16string& form : forms_.front())
    if (first_units_.find(form.front()) == npos) first_units_ += form.front();
}

std::size_t KeywordFinder::length_at(std::u16string_view text, std::size_t pos) const {
  if (forms_.empty()) {
    // An empty literal never matches; the size checks keep substr inside the text.
    return !literal_.empty() && text.size() >= pos && text.size() - pos >= literal_.size() &&
                   text.substr(pos, literal_.size()) == literal_
               ? literal_.size()
               : 0;
  }
  std::size_t at = pos;
  for (const auto& choice : forms_) {
    // The forms of one character are distinct code points, so at most one of them fits here.
    const auto fits = std::find_if(choice.begin(), choice.end(), [&](const std::u16string& f) {
      return text.size() >= at && text.size() - at >= f.size() && text.substr(at, f.size()) == f;
    });
    if (fits == choice.end()) return 0;
    at += fits->size();
  }
  // Units consumed, which can differ from the keyword's own length when forms differ in length.
  return at - pos;
}

std::size_t KeywordFinder::find(std::u16string_view text, std::size_t from,
                                std::size_t& length) const {
  if (forms_.empty()) {
    const std::size_t p = literal_.empty() ? npos : scan::find(text, literal_, from);
    length = literal_.size();
    return p;
  }
  // Stops once fewer than min_length_ units remain, as no occurrence fits there.
  for (std::size_t p = from; p < text.size() && text.size() - p >= min_length_; ++p) {
    if (first_units_.size() == 1) {
      // With a single possible first unit, jumps straight to its next occurrence; the loop's ++p
      // then moves past a failed candidate.
      p = static_cast<std::size_t>(
          scan::find_unit(text.data() + p, text.data() + text.size(), first_units_[0]) -
          text.data());
      if (p == text.size()) return npos;
    } else if (first_units_.find(text[p]) == npos) {
      continue;
    }
    if ((length = length_at(text, p)) != 0) return p;
  }
  return npos;
}

void KeywordFinder::find_all(std::u16string_view text, std::vector<Hit>& hits) const {
  // A one-unit literal cannot overlap itself, so every matching unit is a hit.
  if (forms_.empty() && literal_.size() == 1) {
    scan::for_each_unit(text, literal_[0], [&](std::size_t p) { hits.push_back({p, 1}); });
    return;
  }
  std::size_t length = 0;
  // Searching on from p + length keeps hits apart: "aa" in "aaaa" gives hits at 0 and 2.
  for (std::size_t p = find(text, 0, length); p != npos; p = find(text, p + length, length))
    hits.push_back({p, length});
}

ChoiceRun KeywordFinder::choices() const {
  ChoiceRun run;
  if (forms_.empty()) {
    for (char32_t c : code_points(literal_)) run.push_back({c});
    return run;
  }
  for (const auto& choice : forms_) {
    CharacterChoices& chars = run.emplace_back();
    for (const std::u16string& form : choice) chars.push_back(code_points(form).front());
    // Sorted, so a character's choices come in code point order whatever the order of its forms.
    std::sort(chars.begin(), chars.end());
  }
  return run;
}

LiteralMatcher::LiteralMatcher(const SearchRequest& request)
    : request_(request),
      first_(request.first_keyword, forms_of(request.fold)),
      second_(request.second_keyword, forms_of(request.fold)) {
  // A keyword holding a line break can never lie within one line.
  unmatchable_ = request.first_keyword.empty() || has_line_break(request.first_keyword) ||
                 has_line_break(request.second_keyword);
  // Runs after unmatchable_ is set, since required_runs gives none for an unmatchable request.
  bytes_ = choose_prefilter(required_runs());
}

std::vector<ChoiceRun> LiteralMatcher::required_runs() const {
  if (unmatchable_) return {};
  std::vector<ChoiceRun> runs{first_.choices()};
  if (request_.two_keywords()) runs.push_back(second_.choices());
  return runs;
}

BytePrefilter LiteralMatcher::prefilter() const { return prefilter_of(bytes_); }

void LiteralMatcher::find(std::u16string_view text, std::vector<Hit>& hits) const {
  hits.clear();
  if (unmatchable_) return;
  if (!request_.two_keywords()) {
    first_.find_all(text, hits);
    return;
  }
  find_pairs(text, hits);
}

void LiteralMatcher::find_pairs(std::u16string_view text, std::vector<Hit>& hits) const {
  ForwardCache ahead(text, second_);
  const std::size_t n = request_.n;
  std::size_t first_length = 0;
  std::size_t p = first_.find(text, 0, first_length);
  while (p != npos) {
    const std::size_t after = p + first_length;
    std::size_t end = npos;
    if (request_.mode == CombinationMode::ExactGap) {
      // The second keyword must start exactly n units after the first ends: a first keyword of 2
      // units at 3 with n = 2 gives q = 7, and no line break may lie before 7.
      const std::size_t q = after + n;
      if (q <= text.size()) {
        const std::size_t length = second_.length_at(text, q);
        if (length && ahead.line_break_from(after) >= q) end = q + length;
      }
    } else {
      std::size_t length = 0;
      std::size_t q = ahead.second_from(after, length);
      // The second keyword holds no line break, so it stays on the line when it starts before
      // the break. Only a keyword whose forms differ in length can fit at a later start when it
      // does not at the first.
      while (q != npos && q + second_.min_length() <= after + n &&
             q < ahead.line_break_from(after)) {
        // The second keyword must end within n units of the first's end: after = 5, n = 4 accepts
        // one of 2 units at 7, ending at 9.
        if (q + length <= after + n) {
          end = q + length;
          break;
        }
        // Retries one unit later with the finder itself; the cache answers only for positions it
        // has not passed.
        q = second_.find(text, q + 1, length);
      }
    }
    if (end != npos) {
      hits.push_back({p, end - p});
      // The next pair starts after this one ends, so pairs never overlap; with no pair the next
      // first keyword is tried from p + 1.
      p = first_.find(text, end, first_length);
    } else {
      p = first_.find(text, p + 1, first_length);
    }
  }
}

PatternMatcher::PatternMatcher(std::shared_ptr<const Pattern> pattern)
    : pattern_(std::move(pattern)), bytes_(choose_prefilter(pattern_->required_runs())) {}

BytePrefilter PatternMatcher::prefilter() const { return prefilter_of(bytes_); }

void PatternMatcher::find(std::u16string_view text, std::vector<Hit>& hits) const {
  hits.clear();
  // The bound is <=, so a text that ends in a line break still gets its final, empty line, and the
  // loop ends once a line reaches the text's end.
  for (std::size_t line_start = 0; line_start <= text.size();) {
    const std::size_t line_end = scan::find_line_break(text, line_start);
    const std::u16string_view line = text.substr(line_start, line_end - line_start);
    std::size_t start = 0, end = 0;
    // Each try starts where the last match ended; offsets are line-relative and shifted by
    // line_start.
    for (std::size_t from = 0; pattern_->find(line, from, start, end); from = end)
      hits.push_back({line_start + start, end - start});
    if (line_end == text.size()) break;
    // Skips the break's one code unit.
    line_start = line_end + 1;
  }
}

std::unique_ptr<Matcher> make_matcher(const SearchRequest& request) {
  // A pattern in the request takes precedence over its keywords.
  if (request.pattern) return std::make_unique<PatternMatcher>(request.pattern);
  return std::make_unique<LiteralMatcher>(request);
}

std::vector<Hit> find_hits(std::u16string_view text, const SearchRequest& request) {
  std::vector<Hit> hits;
  find_hits(text, request, hits);
  return hits;
}

void find_hits(std::u16string_view text, const SearchRequest& request, std::vector<Hit>& hits) {
  // Builds the matcher, its finders and its prefilter anew on each call.
  make_matcher(request)->find(text, hits);
}

}  // namespace lantaro
