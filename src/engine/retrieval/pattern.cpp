#include "engine/retrieval/pattern.h"

#include <algorithm>
#include <cctype>
#include <optional>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "engine/common/text.h"
#include "engine/common/thread_scratch.h"

namespace lantaro {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

bool is_ascii_alnum(char32_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Just after the first `close` at or after i, or the end.
std::size_t past(std::u16string_view s, std::size_t i, char16_t close) {
  const std::size_t found = s.find(close, i);
  return found == npos ? s.size() : found + 1;
}

// Just after the escape starting with the backslash at s[i]. \Q is the caller's.
std::size_t escape_end(std::u16string_view s, std::size_t i) {
  if (i + 1 >= s.size()) return s.size();
  const char16_t d = s[i + 1];
  const std::size_t after = i + 2;
  const char16_t next = after < s.size() ? s[after] : u'\0';
  switch (d) {
    case u'p':
    case u'P': return next == u'{' ? past(s, after, u'}') : std::min(s.size(), after + 1);
    case u'x':
      if (next == u'{') return past(s, after, u'}');
      {
        std::size_t e = after;
        while (e < s.size() && e < after + 2 && std::isxdigit(s[e] < 0x80 ? s[e] : 0)) ++e;
        return e;
      }
    case u'o':
    case u'N': return next == u'{' ? past(s, after, u'}') : after;
    case u'g':
    case u'k':
      if (next == u'{') return past(s, after, u'}');
      if (next == u'<') return past(s, after, u'>');
      if (next == u'\'') return past(s, after + 1, u'\'');
      {
        std::size_t e = after;
        if (e < s.size() && (s[e] == u'-' || s[e] == u'+')) ++e;
        while (e < s.size() && s[e] >= u'0' && s[e] <= u'9') ++e;
        return e;
      }
    case u'c': return std::min(s.size(), after + 1);
    default: break;
  }
  if (d >= u'0' && d <= u'9') {
    std::size_t e = after;
    while (e < s.size() && e < after + 2 && s[e] >= u'0' && s[e] <= u'9') ++e;
    return e;
  }
  std::size_t units = 1;
  code_point_at(s, i + 1, units);
  return i + 1 + units;
}

// A literal character written as an escape (a backslash before a character that is no letter or
// digit), or nothing.
std::optional<char32_t> escaped_literal(std::u16string_view s, std::size_t i, std::size_t end) {
  std::size_t units = 1;
  if (i + 1 >= s.size()) return std::nullopt;
  const char32_t c = code_point_at(s, i + 1, units);
  if (is_ascii_alnum(c) || i + 1 + units != end) return std::nullopt;
  return c;
}

// A class read from its "[" at s[i]: where it ends, and its characters when it is a plain list of
// them (no negation, range, escape letter or POSIX name).
struct ClassScan {
  std::size_t end = npos;  // npos: unterminated, or holding \Q, which is not looked into
  std::optional<std::vector<char32_t>> plain;
};

ClassScan scan_class(std::u16string_view s, std::size_t i) {
  ClassScan scan;
  std::vector<char32_t> chars;
  bool plain = true;
  std::size_t k = i + 1;
  if (k < s.size() && s[k] == u'^') {
    plain = false;
    ++k;
  }
  bool first = true;
  while (k < s.size()) {
    const char16_t ch = s[k];
    if (ch == u']' && !first) {
      scan.end = k + 1;
      if (plain && !chars.empty()) {
        std::sort(chars.begin(), chars.end());
        chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
        scan.plain = std::move(chars);
      }
      return scan;
    }
    first = false;
    if (ch == u'[' && k + 1 < s.size() &&
        (s[k + 1] == u':' || s[k + 1] == u'.' || s[k + 1] == u'=')) {
      const std::size_t close = s.find(std::u16string{s[k + 1], u']'}, k + 2);
      if (close == npos) return scan;
      plain = false;
      k = close + 2;
      continue;
    }
    if (ch == u'\\') {
      if (k + 1 < s.size() && (s[k + 1] == u'Q' || s[k + 1] == u'E')) return scan;
      const std::size_t e = escape_end(s, k);
      if (const auto c = escaped_literal(s, k, e))
        chars.push_back(*c);
      else
        plain = false;
      k = e;
      continue;
    }
    if (ch == u'-') plain = false;  // a range, or a hyphen whose meaning is not worth the doubt
    std::size_t units = 1;
    chars.push_back(code_point_at(s, k, units));
    k += units;
  }
  return scan;
}

// Just after the group opened at s[i], or npos.
std::size_t group_end(std::u16string_view s, std::size_t i) {
  int depth = 0;
  for (std::size_t k = i; k < s.size();) {
    const char16_t ch = s[k];
    if (ch == u'\\') {
      if (k + 1 < s.size() && s[k + 1] == u'Q') return npos;
      k = escape_end(s, k);
    } else if (ch == u'[') {
      const ClassScan c = scan_class(s, k);
      if (c.end == npos) return npos;
      k = c.end;
    } else {
      if (ch == u'(') ++depth;
      if (ch == u')' && --depth == 0) return k + 1;
      ++k;
    }
  }
  return npos;
}

// A quantifier at s[i]: its minimum, whether it fixes the count exactly, and where it ends.
struct Quantifier {
  std::size_t min = 1;
  bool exact = true;
  std::size_t end = 0;
};

std::optional<Quantifier> read_quantifier(std::u16string_view s, std::size_t i, bool& unsure) {
  if (i >= s.size()) return std::nullopt;
  Quantifier q;
  const char16_t ch = s[i];
  if (ch == u'*' || ch == u'?' || ch == u'+') {
    q.min = ch == u'+' ? 1 : 0;
    q.exact = false;
    q.end = i + 1;
  } else if (ch == u'{') {
    std::size_t k = i + 1, low = 0, digits = 0;
    while (k < s.size() && s[k] >= u'0' && s[k] <= u'9' && digits < 6) {
      low = low * 10 + (s[k++] - u'0');
      ++digits;
    }
    if (k < s.size() && s[k] == u'}' && digits) {
      q.min = low;
      q.end = k + 1;
    } else if (k < s.size() && s[k] == u',') {
      ++k;
      while (k < s.size() && s[k] >= u'0' && s[k] <= u'9') ++k;
      if (k >= s.size() || s[k] != u'}') return std::nullopt;  // a literal brace
      if (!digits) {
        unsure = true;  // "{,n}": a quantifier for some versions of the engine, text for others
        return std::nullopt;
      }
      q.min = low;
      q.exact = false;
      q.end = k + 1;
    } else {
      if (k < s.size() && digits) unsure = true;  // too long a number to be worth reading
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  if (q.end < s.size() && (s[q.end] == u'+' || s[q.end] == u'?')) ++q.end;
  return q;
}

}  // namespace

std::vector<ChoiceRun> required_runs(std::u16string_view s) {
  std::vector<ChoiceRun> runs;
  ChoiceRun run;
  const auto close_run = [&] {
    if (!run.empty()) runs.push_back(std::move(run));
    run.clear();
  };
  for (std::size_t i = 0; i < s.size();) {
    const char16_t ch = s[i];
    std::optional<std::vector<char32_t>> atom;  // the atom's characters, when it is plain
    std::size_t end = i + 1;
    if (ch == u'|' || ch == u')') return {};  // alternatives at the top: nothing is certain
    if (ch == u'(') {
      // Options such as (?i) or (*UTF) change how what follows matches.
      if (i + 1 < s.size() && s[i + 1] == u'*') return {};
      if (i + 2 < s.size() && s[i + 1] == u'?' &&
          (is_ascii_alnum(s[i + 2]) || s[i + 2] == u'-' || s[i + 2] == u'^') && s[i + 2] != u'P' &&
          s[i + 2] != u'R' && !(s[i + 2] >= u'0' && s[i + 2] <= u'9'))
        return {};
      end = group_end(s, i);
      if (end == npos) return {};
    } else if (ch == u'[') {
      ClassScan c = scan_class(s, i);
      if (c.end == npos) return {};
      end = c.end;
      atom = std::move(c.plain);
    } else if (ch == u'\\') {
      if (i + 1 < s.size() && (s[i + 1] == u'Q' || s[i + 1] == u'E')) return {};
      end = escape_end(s, i);
      if (const auto c = escaped_literal(s, i, end)) atom = std::vector<char32_t>{*c};
    } else if (ch == u'*' || ch == u'+' || ch == u'?' || ch == u'{') {
      return {};  // a quantifier with nothing before it does not compile
    } else if (ch != u'.' && ch != u'^' && ch != u'$') {
      std::size_t units = 1;
      atom = std::vector<char32_t>{code_point_at(s, i, units)};
      end = i + units;
    }
    bool unsure = false;
    const std::optional<Quantifier> q = read_quantifier(s, end, unsure);
    if (unsure) return {};
    if (q) end = q->end;
    if (atom && !q) {
      run.push_back(std::move(*atom));
    } else if (!atom || q->min == 0) {  // a run cannot go through what may be absent
      close_run();
    } else {
      // An exact count repeats the characters in a row; a range of counts ends the run with them.
      for (std::size_t r = 0; r < std::min<std::size_t>(q->min, 8); ++r) run.push_back(*atom);
      if (!q->exact || q->min > 8) close_run();
    }
    i = end;
  }
  close_run();
  return runs;
}

namespace {

// Writes a pattern with each literal character that has forms as a class of them, piece by piece.
class PatternFolder {
 public:
  PatternFolder(std::u16string_view s, const FormsOf& forms, std::u16string& out)
      : s_(s), forms_(forms), out_(out) {}
  bool run();

 private:
  void with_forms(char32_t c) {
    append_code_point(out_, c);
    for (char32_t f : forms_(c)) append_code_point(out_, f);
  }
  void as_class(char32_t c) {
    out_ += u'[';
    with_forms(c);
    out_ += u']';
  }
  // Each writes the piece at `i` and returns the position after it.
  std::size_t quoted_at(std::size_t i);
  std::size_t escape_at(std::size_t i);
  std::size_t class_at(std::size_t i, std::size_t end);
  std::size_t class_member_at(std::size_t k, std::size_t last);
  std::size_t element_end(std::size_t k) const;

  std::u16string_view s_;
  const FormsOf& forms_;
  std::u16string& out_;
  bool quoted_ = false;  // inside \Q…\E
};

bool PatternFolder::run() {
  out_.clear();
  for (std::size_t i = 0; i < s_.size();) {
    if (quoted_) {
      i = quoted_at(i);
      continue;
    }
    const char16_t ch = s_[i];
    if (ch == u'\\') {
      i = escape_at(i);
      continue;
    }
    if (ch == u'(' && s_.substr(i, 3) == u"(?#") {
      const std::size_t end = past(s_, i, u')');
      out_ += s_.substr(i, end - i);
      i = end;
      continue;
    }
    if (ch == u'[') {
      const ClassScan scan = scan_class(s_, i);
      if (scan.end == npos) return false;
      i = class_at(i, scan.end);
      continue;
    }
    std::size_t units = 1;
    const char32_t c = code_point_at(s_, i, units);
    if (forms_(c).empty())
      out_ += s_.substr(i, units);
    else
      as_class(c);
    i += units;
  }
  return true;
}

std::size_t PatternFolder::quoted_at(std::size_t i) {
  if (s_.substr(i, 2) == u"\\E") {
    quoted_ = false;
    out_ += u"\\E";
    return i + 2;
  }
  std::size_t units = 1;
  const char32_t c = code_point_at(s_, i, units);
  if (forms_(c).empty()) {
    out_ += s_.substr(i, units);
  } else {
    out_ += u"\\E";
    as_class(c);
    out_ += u"\\Q";
  }
  return i + units;
}

std::size_t PatternFolder::escape_at(std::size_t i) {
  if (s_.substr(i, 2) == u"\\Q") {
    quoted_ = true;
    out_ += u"\\Q";
    return i + 2;
  }
  const std::size_t end = escape_end(s_, i);
  const auto c = escaped_literal(s_, i, end);
  if (c && !forms_(*c).empty())
    as_class(*c);
  else
    out_ += s_.substr(i, end - i);
  return end;
}

// Each member character gains its forms; the ends of a range stay as they are. `end` is just past
// the class's closing bracket.
std::size_t PatternFolder::class_at(std::size_t i, std::size_t end) {
  std::size_t k = i + 1;
  out_ += u'[';
  if (s_[k] == u'^') out_ += s_[k++];
  while (k < end - 1) k = class_member_at(k, end - 1);
  out_ += u']';
  return end;
}

// `last`: the class's closing bracket.
std::size_t PatternFolder::class_member_at(std::size_t k, std::size_t last) {
  if (s_[k] == u'[' && k + 1 < s_.size() &&
      (s_[k + 1] == u':' || s_[k + 1] == u'.' || s_[k + 1] == u'=')) {
    const std::size_t close = s_.find(std::u16string{s_[k + 1], u']'}, k + 2) + 2;
    out_ += s_.substr(k, close - k);
    return close;
  }
  const std::size_t end = element_end(k);
  if (s_.substr(end, 1) == u"-" && end + 1 < last) {
    const std::size_t range_end = element_end(end + 1);
    out_ += s_.substr(k, range_end - k);
    return range_end;
  }
  std::optional<char32_t> c;
  if (s_[k] == u'\\') {
    c = escaped_literal(s_, k, end);
  } else {
    std::size_t units = 1;
    c = code_point_at(s_, k, units);
  }
  if (c && !forms_(*c).empty())
    with_forms(*c);
  else
    out_ += s_.substr(k, end - k);
  return end;
}

std::size_t PatternFolder::element_end(std::size_t k) const {
  if (s_[k] == u'\\') return escape_end(s_, k);
  std::size_t units = 1;
  code_point_at(s_, k, units);
  return k + units;
}

}  // namespace

bool fold_pattern(std::u16string_view s, const FormsOf& forms, std::u16string& out) {
  return PatternFolder(s, forms, out).run();
}

struct Pattern::Engine {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  ~Engine() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

namespace {

// The problem behind a compile error, for the common ones.
PatternProblem problem_of(int code) {
  switch (code) {
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return PatternProblem::MissingClosingParenthesis;
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
      return PatternProblem::UnmatchedClosingParenthesis;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return PatternProblem::MissingSquareBracket;
    case PCRE2_ERROR_QUANTIFIER_INVALID: return PatternProblem::NothingToRepeat;
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER: return PatternProblem::RepeatOutOfOrder;
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG: return PatternProblem::RepeatTooBig;
    case PCRE2_ERROR_END_BACKSLASH: return PatternProblem::EndsInBackslash;
    case PCRE2_ERROR_UNKNOWN_ESCAPE: return PatternProblem::UnknownEscape;
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
    case PCRE2_ERROR_CLASS_INVALID_RANGE: return PatternProblem::BadRange;
    case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY: return PatternProblem::UnknownProperty;
    case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH: return PatternProblem::LookbehindNotFixed;
    case PCRE2_ERROR_MISSING_NAME_TERMINATOR:
    case PCRE2_ERROR_MISSING_CONDITION_CLOSING:
    case PCRE2_ERROR_MISSING_COMMENT_CLOSING:
    case PCRE2_ERROR_MISSING_CALLOUT_CLOSING: return PatternProblem::Unterminated;
    case 115:  // reference to a group that does not exist
      return PatternProblem::NoSuchGroup;
    case PCRE2_ERROR_UNICODE_DISALLOWED_CODE_POINT:
    case PCRE2_ERROR_CODE_POINT_TOO_BIG: return PatternProblem::BadCodePoint;
    case PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED:
    case PCRE2_ERROR_BACKSLASH_C_LIBRARY_DISABLED: return PatternProblem::SingleUnit;
    default: return PatternProblem::Other;
  }
}

std::size_t characters_before(std::u16string_view s, std::size_t units) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < std::min(units, s.size()); ++count) {
    std::size_t n = 1;
    code_point_at(s, i, n);
    i += n;
  }
  return count;
}

// \C matches one code unit, which could split a character and leave a hit's text ill-formed.
constexpr std::uint32_t kCompileOptions =
    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
// About a second of backtracking for the interpreter and less for the JIT, per line.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;

// The JIT's default stack is 32 KB: a group repeated a few thousand times on one long line (a book
// stored as a single line) filled it though nothing backtracked much. Each thread matches with a
// larger one; its room is reserved, and used only as deep as a match goes.
constexpr std::size_t kJitStackLimit = std::size_t{64} << 20;
pcre2_jit_stack* thread_jit_stack(void*) {
  struct Stack {
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 << 10, kJitStackLimit, nullptr);
    ~Stack() { pcre2_jit_stack_free(stack); }
  };
  return thread_scratch<Stack>().stack;  // null (no memory): the default stack is used
}

pcre2_code* compile_code(std::u16string_view source, int& error, PCRE2_SIZE& offset) {
  return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), kCompileOptions,
                       &error, &offset, nullptr);
}

std::string engine_reason(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, 256);
  if (length < 0) return {};
  return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer),
                                           static_cast<std::size_t>(length)));
}

}  // namespace

Pattern::~Pattern() = default;

std::variant<std::shared_ptr<const Pattern>, PatternRefusal> Pattern::compile(
    std::u16string_view source, const FormsOf& forms) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // Errors are told at the places the user typed, so the pattern as typed is compiled first.
  pcre2_code* code = compile_code(source, error, offset);
  if (!code) {
    const PatternProblem problem = problem_of(error);
    // The engine points after these escapes; the user looks for where they start.
    if ((problem == PatternProblem::BadCodePoint || problem == PatternProblem::SingleUnit) &&
        offset > 0) {
      const std::size_t escape = source.rfind(u'\\', offset - 1);
      if (escape != std::u16string_view::npos) offset = escape;
    }
    return PatternRefusal{Message::PatternInvalid,
                          pattern_error_message(characters_before(source, offset) + 1, problem,
                                                engine_reason(error))};
  }
  std::shared_ptr<Pattern> pattern(new Pattern);
  pattern->engine_ = std::make_unique<Engine>();
  pattern->engine_->code = code;
  pattern->source_ = source;
  pattern->compiled_ = source;
  if (forms) {
    if (!fold_pattern(source, forms, pattern->compiled_))
      return PatternRefusal{Message::PatternNotFoldable,
                            std::string(message_text(Message::PatternNotFoldable))};
    pcre2_code_free(code);
    pattern->engine_->code = code = compile_code(pattern->compiled_, error, offset);
    if (!code)
      return PatternRefusal{Message::PatternNotFoldable,
                            std::string(message_text(Message::PatternNotFoldable))};
  }
  std::uint32_t min_length = 0;
  pcre2_pattern_info(code, PCRE2_INFO_MINLENGTH, &min_length);
  if (min_length == 0)
    return PatternRefusal{Message::PatternMatchesEmpty,
                          std::string(message_text(Message::PatternMatchesEmpty))};
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // where it fails, the interpreter matches
  pattern->engine_->context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(pattern->engine_->context, kMatchLimit);
  pcre2_set_depth_limit(pattern->engine_->context, kDepthLimit);
  pcre2_jit_stack_assign(pattern->engine_->context, thread_jit_stack, nullptr);
  pattern->required_ = lantaro::required_runs(pattern->compiled_);
  return std::shared_ptr<const Pattern>(std::move(pattern));
}

bool Pattern::find(std::u16string_view line, std::size_t from, std::size_t& start,
                   std::size_t& end) const {
  // One match block per thread, reused for every line it matches.
  struct Block {
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    ~Block() { pcre2_match_data_free(data); }
  };
  const Block& block = thread_scratch<Block>();
  for (;;) {
    if (from >= line.size()) return false;
    const int rc = pcre2_match(engine_->code, reinterpret_cast<PCRE2_SPTR>(line.data()),
                               line.size(), from, PCRE2_NO_UTF_CHECK, block.data, engine_->context);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc == PCRE2_ERROR_MATCHLIMIT) throw PatternLimitReached(false);
    if (rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
        rc == PCRE2_ERROR_JIT_STACKLIMIT)
      throw PatternLimitReached(true);
    if (rc < 0) return false;  // nothing else can fail on a pattern that compiled
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(block.data);
    start = ovector[0];
    end = ovector[1];
    if (end > start) return true;
    // \K can leave a match empty: it is no hit; look on after it.
    from = std::max<std::size_t>(end, from) + 1;
    if (from < line.size() && is_low_surrogate(line[from]) && is_high_surrogate(line[from - 1]))
      ++from;
  }
}

}  // namespace lantaro
