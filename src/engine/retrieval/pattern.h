#pragma once
// Regular expressions typed into the keyword box: PCRE2 on UTF-16 code units (so that its offsets
// are the text's own), JIT-compiled where the platform allows, matched one line at a time.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/common/messages.h"

namespace lantaro {

// The characters a character also stands for when folding (itself excluded); empty: none.
using FormsOf = std::function<std::span<const char32_t>(char32_t)>;

// A run of consecutive characters, each given as the characters it may be (sorted, distinct).
using CharacterChoices = std::vector<char32_t>;
using ChoiceRun = std::vector<CharacterChoices>;

// Why a pattern was refused before any search.
struct PatternRefusal {
  Message message = Message::PatternInvalid;
  std::string text;  // the full message for the user, UTF-8
};

// A limit was reached: the pattern backtracks too much to finish in time, or (`memory`) a match
// on a very long line needs more memory than a match may take.
class PatternLimitReached : public std::runtime_error {
 public:
  explicit PatternLimitReached(bool memory)
      : std::runtime_error("pattern limit reached"), memory(memory) {}
  bool memory;
};

class Pattern {
 public:
  // Compiles `source` (PCRE2 syntax, UTF and Unicode properties on). With `forms`, every literal
  // Han character of the pattern, inside or outside a class, also matches its forms.
  static std::variant<std::shared_ptr<const Pattern>, PatternRefusal> compile(
      std::u16string_view source, const FormsOf& forms = {});

  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  std::u16string_view source() const { return source_; }
  // What the engine compiles: the source with its Han characters folded, if asked for.
  std::u16string_view compiled_source() const { return compiled_; }

  // The first match in `line` (which holds no line break) starting at or after `from`, as
  // [start, end); false when there is none. Throws PatternLimitReached.
  bool find(std::u16string_view line, std::size_t from, std::size_t& start, std::size_t& end) const;

  // Runs of characters every match holds (pieces of the pattern that are plain characters or
  // classes of plain characters, never optional); empty when none is certain.
  const std::vector<ChoiceRun>& required_runs() const { return required_; }

 private:
  Pattern() = default;
  struct Engine;
  std::u16string source_, compiled_;
  std::unique_ptr<Engine> engine_;
  std::vector<ChoiceRun> required_;
};

// The pattern with each literal character that has forms written as a class of it and its forms
// (inside a class: its forms added; the ends of a range stay as they are). False where that
// cannot be done soundly (a \Q…\E quote inside a class).
bool fold_pattern(std::u16string_view source, const FormsOf& forms, std::u16string& folded);

// The runs every match of a (compilable) pattern must hold; see Pattern::required_runs.
std::vector<ChoiceRun> required_runs(std::u16string_view pattern);

}  // namespace lantaro
