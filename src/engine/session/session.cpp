/*
 * Keeps one session's state and runs every operation on it. The library tree is read from the
 * corpus folder, with one tick per item and tick states rebuilt from the ticks after each change.
 * A search runs in three steps: plan_search does the checks, run_search reads the documents
 * through store_, and accept_search installs the results as last_. The list shown is sorted_ if
 * present, else sentences_, else last_'s items. Every replacement of that list goes through
 * shown_replaced, whose generation counter lets accept_sort reject a sort made for an earlier
 * list.
 */
#include "engine/session/session.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/common/settings_file.h"
#include "engine/common/text.h"
#include "engine/export/text_export.h"
#include "engine/retrieval/matcher.h"
#include "engine/retrieval/text_scan.h"

namespace lantaro {
namespace {

// "/", "." and "./": the corpus folder itself, as a shell user writes it.
bool names_whole_library(std::string_view path) {
  // A path that normalises to nothing is the corpus folder itself. A path normalised_library_path
  // rejects gives false here and is left to the lookup in ticks_for_paths.
  const std::optional<std::string> normalised = normalised_library_path(path);
  return normalised && normalised->empty();
}

}  // namespace

// The library is read before any other call, so library_, ticks_ and tick_states_ have matching
// sizes from the start.
Session::Session(RunDirectory run) : run_(std::move(run)) { rescan(); }

Session::~Session() = default;

void Session::rescan() {
  // ticks_ is resized to the new tree and zeroed, because indices from the old tree no longer name
  // the same items.
  library_ = scan_library(run_.corpus_path());
  ticks_.assign(library_.size(), 0);
  // Tick states are derived from the ticks, so they must be rebuilt after the ticks are assigned.
  tick_states_ = tick_states(library_, ticks_);
}

std::string Session::unlisted_folders_text() const {
  std::vector<std::string> folders = library_.unlisted_folders();
  if (folders.empty()) return {};
  // An empty folder name stands for the corpus folder, so the message names it by
  // run_.corpus_folder().
  for (std::string& folder : folders)
    if (folder.empty()) folder = run_.corpus_folder();
  return unlisted_folders_message(folders);
}

void Session::rescan_keeping_ticks() {
  // Paths name the same items in the new tree; a directory and a document never share one.
  std::unordered_set<std::string> ticked;
  // The ticked paths are collected before rescan(), which zeroes every tick and renumbers the
  // items.
  for (std::size_t i = 0; i < library_.size(); ++i)
    if (ticks_[i]) ticked.insert(library_[i].relative_path);
  rescan();
  // Paths that no longer exist simply match nothing. The empty() test only skips the walk when
  // nothing was ticked, since the set never shrinks.
  for (std::size_t i = 0; i < library_.size() && !ticked.empty(); ++i)
    if (ticked.count(library_[i].relative_path)) ticks_[i] = 1;
  // A folder that was ticked and gained a document shows partly ticked now.
  tick_states_ = tick_states(library_, ticks_);
}

void Session::set_ticked(std::size_t item, bool ticked) {
  // An index past the tree is ignored rather than refused.
  if (item >= library_.size()) return;
  tick_subtree(library_, ticks_, item, ticked);
  tick_states_ = tick_states(library_, ticks_);
}

void Session::set_all_ticked(bool ticked) {
  // Items are ticked one by one and the tick states are rebuilt, just as for a single tick.
  std::fill(ticks_.begin(), ticks_.end(), ticked ? 1 : 0);
  tick_states_ = tick_states(library_, ticks_);
}

std::optional<std::vector<unsigned char>> Session::ticks_for_paths(
    const std::vector<std::string>& paths, std::string* unknown) const {
  std::vector<unsigned char> ticks(library_.size(), 0);
  // With no paths at all the whole library is ticked.
  if (paths.empty()) std::fill(ticks.begin(), ticks.end(), 1);
  for (const std::string& path : paths) {
    // The loop continues after "/" so that a later unknown path still refuses the whole call.
    if (names_whole_library(path)) {
      std::fill(ticks.begin(), ticks.end(), 1);
      continue;
    }
    // The first unknown path ends the call, and all ticks built so far are dropped. For example,
    // {"a", "nope"} gives nothing, with *unknown set to "nope" when the pointer is given.
    std::optional<std::size_t> index = library_.find(path);
    if (!index) {
      if (unknown) *unknown = path;
      return std::nullopt;
    }
    tick_subtree(library_, ticks, *index, true);
  }
  return ticks;
}

Outcome<std::vector<Document>> Session::ticked(const std::vector<unsigned char>& ticks) const {
  // The two refusals come in a fixed order: no tick at all, then ticks that yield no document.
  if (std::find(ticks.begin(), ticks.end(), 1) == ticks.end()) return Message::NothingTicked;
  std::vector<Document> documents = ticked_documents(library_, ticks);
  if (documents.empty()) return Message::NoDocumentTicked;
  return documents;
}

Outcome<SearchPlan> Session::plan_search(const std::vector<unsigned char>& ticks,
                                         const SearchForm& form) const {
  Outcome<std::vector<Document>> documents = ticked(ticks);
  // The tick checks come before the form is parsed, so with nothing ticked a faulty keyword is
  // never reported.
  if (!documents) return documents.refusal();
  Outcome<SearchRequest> request = parse_search_form(form);
  // Form refusals carry their own text along with the message.
  if (!request) return {request.refusal(), request.refusal_text()};
  return SearchPlan{std::move(*documents), std::move(*request)};
}

SearchResults Session::run_search(SearchPlan plan, const SearchOptions& options) {
  // The results reach the session only through accept_search, so a run that is thrown away changes
  // nothing but what store_ may hold.
  return search_documents(std::move(plan.documents), plan.request, store_, options);
}

const SearchResults& Session::accept_search(SearchResults results) {
  // A new search supersedes any search kept aside and any extracted sentences, so the new items
  // become the list shown.
  aside_.reset();
  last_ = std::make_shared<const SearchResults>(std::move(results));
  sentences_.reset();
  shown_replaced();
  return *last_;
}

Outcome<const SearchResults*> Session::search(const std::vector<unsigned char>& ticks,
                                              const SearchForm& form,
                                              const SearchOptions& options) {
  Outcome<SearchPlan> plan = plan_search(ticks, form);
  if (!plan) return {plan.refusal(), plan.refusal_text()};
  SearchResults results = run_search(std::move(*plan), options);
  // A stopped run is discarded whole, and the previous last_ stays as it was.
  if (results.stopped) return *results.stopped;  // partial results are no answer
  return &accept_search(std::move(results));
}

std::shared_ptr<const ResultList> Session::sortable() const {
  // While sentences are shown, only a list of kind Search can be sorted. The aliasing pointer
  // shares ownership of last_ while pointing at its list, so a job keeps the list alive after a
  // later search replaces last_.
  if (sentences_) return sentences_->kind == ResultKind::Search ? sentences_ : nullptr;
  return last_ ? std::shared_ptr<const ResultList>(last_, &last_->list) : nullptr;
}

const ResultList& Session::found() const {
  // A static empty list lets a reference be returned before any search.
  static const ResultList nothing;
  if (sentences_) return *sentences_;
  return last_ ? last_->list : nothing;
}

void Session::shown_replaced() {
  sorted_.reset();
  order_ = ResultOrder::Document;
  // The counter grows on every replacement, so a SortJob stamped with an older value is refused in
  // accept_sort.
  ++generation_;
}

bool Session::sort_shown(ResultOrder order, Collation collation) {
  // Only a list with hits can take an order other than document order.
  if (order != ResultOrder::Document && found().kind != ResultKind::Search) return false;
  // The synchronous path builds the job and sorts it at once. No replacement can come in between,
  // so accept_sort succeeds.
  if (std::optional<SortJob> job = sort_job(order, collation))
    return accept_sort(*job, sorted_items(*job));
  // This is reached for document order, for an order already shown, or when nothing can be sorted.
  // The collation is recorded anyway, as the user's choice.
  if (order == ResultOrder::Document) sorted_.reset();
  order_ = order;
  collation_ = collation;
  return true;
}

std::optional<SortJob> Session::sort_job(ResultOrder order, Collation collation) const {
  // Extracted sentences have no hit to sort by; the order found needs no sorting, and document
  // order is the same under every collation.
  std::shared_ptr<const ResultList> list = sortable();
  // Document order is the order found, so it needs no job.
  if (!list || order == ResultOrder::Document) return {};
  if (order == order_ && collation == collation_) return {};
  return SortJob{std::move(list), order, collation, generation_};
}

bool Session::accept_sort(const SortJob& job, ResultList sorted) {
  // The job is stale when the list shown was replaced, or when the list it sorted is no longer the
  // sortable one.
  if (job.generation != generation_ || job.list != sortable()) return false;
  sorted_ = std::make_shared<const ResultList>(std::move(sorted));
  order_ = job.order;
  collation_ = job.collation;
  return true;
}

ResultList sorted_items(const SortJob& job) {
  ResultList sorted = *job.list;  // documents and items copied, texts and spans shared
  apply_result_order(sorted, result_order(*job.list, job.order, job.collation));
  return sorted;
}

void Session::clear_search() {
  last_.reset();
  sentences_.reset();
  aside_.reset();
  shown_replaced();
}

// Both move the lists in place rather than through a local copy of the whole aside, which GCC's
// optimiser misreads as a use of uninitialised members.
void Session::set_search_aside() {
  // order_ is captured before shown_replaced() resets it to document order.
  aside_.emplace(Aside{std::move(last_), std::move(sentences_), std::move(sorted_), order_});
  last_.reset();
  sentences_.reset();
  shown_replaced();
}

void Session::restore_search() {
  if (!aside_) return;
  last_ = std::move(aside_->last);
  sentences_ = std::move(aside_->sentences);
  // shown_replaced() runs first because it would clear the sort being restored. It still bumps the
  // generation, so jobs made on the interim list are refused. collation_ is not restored.
  shown_replaced();
  sorted_ = std::move(aside_->sorted);
  order_ = aside_->order;
  aside_.reset();
}

const ResultList& Session::shown() const { return sorted_ ? *sorted_ : found(); }

std::shared_ptr<const ResultList> Session::shown_shared() const {
  if (sorted_) return sorted_;
  if (sentences_) return sentences_;
  if (last_) return {last_, &last_->list};
  // A fresh empty list means callers always receive a non-null pointer.
  return std::make_shared<const ResultList>();
}

Outcome<ResultList> Session::extraction_source() const {
  // Only documents and texts are copied, from last_ rather than from the list shown, so narrowing
  // or sorting does not change what extraction reads.
  if (!last_ || last_->list.documents.empty()) return Message::NoResultsToExtract;
  ResultList source;
  source.documents = last_->list.documents;
  source.texts = last_->list.texts;
  return source;
}

ReadDocuments Session::read_documents(std::vector<Document> documents) {
  ReadDocuments read;
  for (Document& document : documents) {
    // Readable documents and their texts are pushed together, keeping documents[i] paired with
    // texts[i]. Unreadable documents are moved out intact for the report.
    DocumentText text = store_.load(document.path);
    if (!text) {
      read.unreadable.push_back(std::move(document));
      continue;
    }
    read.list.documents.push_back(std::move(document));
    read.list.texts.push_back(std::move(text));
  }
  return read;
}

ExtractionResult Session::extract(const ResultList& source, ExtractionMode mode,
                                  const ExtractionOptions& options) const {
  return extract_sentences(source, mode, options);
}

void Session::show_sentences(ResultList sentences) {
  sentences_ = std::make_shared<const ResultList>(std::move(sentences));
  shown_replaced();
}

void Session::show_last_search() {
  sentences_.reset();
  shown_replaced();
}

bool Session::has_search_results() const {
  // An extraction from named documents (a command line run without a search) counts even when it
  // found nothing: there is then nothing to save, rather than no results.
  return sentences_ || !shown().empty() || (last_ && last_->hit_documents() > 0);
}

Outcome<std::u16string> Session::export_text() const {
  if (!has_search_results()) return Message::NoResultsToExtract;
  return result_text(shown());
}

Outcome<std::shared_ptr<const ResultList>> Session::text_export_list() const {
  if (!has_search_results()) return Message::NoResultsToExtract;
  return shown_shared();
}

Message Session::save_text(const std::filesystem::path& target) const {
  if (!has_search_results()) return Message::NoResultsToExtract;
  return save_result_text(target, shown());
}

SpreadsheetExportResult Session::export_workbook(
    Spreadsheet& spreadsheet, const SpreadsheetProgressCallback& progress) const {
  std::vector<HitGridRow> grid;
  if (last_) grid = hit_grid_rows(*last_);
  return export_to_spreadsheet(spreadsheet, shown(), grid, progress);
}

Outcome<WorkbookContent> Session::workbook_content() const {
  if (!has_search_results()) return Message::NoResultsToExport;
  WorkbookContent content{shown_shared(), {}};
  if (last_) content.grid = hit_grid_rows(*last_);
  // This check can refuse even after has_search_results() passed, for example after an extraction
  // that found nothing and a search without a grid.
  if (content.list->empty() && content.grid.empty()) return Message::NoResultsToExport;
  // Checked here too, so that a front end refuses before it starts any work.
  if (!workbook_holds(*content.list, content.grid)) return Message::ResultsExceedSheet;
  return content;
}

SpreadsheetExportResult Session::export_workbook(
    Spreadsheet& spreadsheet, const WorkbookContent& content,
    const SpreadsheetProgressCallback& progress) const {
  return export_to_spreadsheet(spreadsheet, *content.list, content.grid, progress);
}

DocumentText Session::read_document(const Document& document, std::vector<Hit>* hits) {
  DocumentText text = store_.load(document.path);
  // The hits are cleared even when the text cannot be read, so the caller never sees hits left
  // from an earlier document.
  if (hits) {
    hits->clear();
    if (text) *hits = hits_in(document, *text);
  }
  return text;
}

std::vector<Hit> Session::hits_in(const Document& document, std::u16string_view text) const {
  if (!last_) return {};
  const ResultList& list = last_->list;  // in the order found: one document's items in a run
  const auto hit = std::find_if(list.documents.begin(), list.documents.end(),
                                [&](const Document& d) { return d.path == document.path; });
  // The items' places hold only in the text the search read: a document changed since is matched
  // again, or its marks would fall on other characters.
  const auto searched_text = [&] {
    // Texts run parallel to documents, so the same index selects the text the search read.
    const DocumentText& then =
        list.texts.at(static_cast<std::size_t>(hit - list.documents.begin()));
    return then && !then.lost() && *then == text;
  };
  // The short-circuit matters: searched_text() is evaluated only when hit is a real document,
  // since at() with the end index would throw.
  if (hit == list.documents.end() || list.items.empty() || !searched_text()) {
    try {
      return find_hits(text, last_->request);
    } catch (const PatternLimitReached&) {
      return {};  // the file changed since the search into one the pattern cannot finish
    }
  }
  const auto index = static_cast<std::uint32_t>(hit - list.documents.begin());
  // Items of one document form a run ordered by document index, so partition_point finds the run's
  // start. For example, with item documents [0,0,2,2,2] and index 2, the run starts at position 2
  // and yields three hits.
  const auto first =
      std::partition_point(list.items.begin(), list.items.end(),
                           [&](const ResultItem& it) { return it.document < index; });
  std::vector<Hit> hits;
  for (auto it = first; it != list.items.end() && it->document == index; ++it)
    hits.push_back(Hit{it->hit_start, it->hit_length});
  return hits;
}

std::optional<Passage> Session::context_of(std::size_t item) const {
  const ResultList& list = shown();
  if (item >= list.size()) return std::nullopt;
  const ResultItem& it = list.items[item];
  const ContextLengths lengths = read_context_lengths(run_);
  // The context lengths are read from the settings at each call.
  return context_passage(*list.texts.at(it.document), Hit{it.hit_start, it.hit_length},
                         static_cast<std::size_t>(lengths.before),
                         static_cast<std::size_t>(lengths.after));
}

std::optional<Passage> Session::line_of(std::size_t item, std::size_t reach) const {
  const ResultList& list = shown();
  if (item >= list.size()) return std::nullopt;
  const ResultItem& it = list.items[item];
  const std::u16string_view text = *list.texts.at(it.document);
  // A text read again after the search may be gone (empty): never index past it.
  const std::size_t hit_start = std::min(it.hit_start, text.size());
  const std::size_t hit_end = std::min(it.hit_start + it.hit_length, text.size());

  std::size_t begin = hit_start;
  // The floor is taken from the stored hit start. For example, hit_start 100 with reach 40 walks
  // back no further than 60, stopping early after a CR or LF.
  const std::size_t floor = it.hit_start > reach ? it.hit_start - reach : 0;
  while (begin > floor && !scan::is_line_break(text[begin - 1])) --begin;
  // The start is then adjusted by pair_safe_start so that it does not split a surrogate pair;
  // pair_safe_end does the same for the end.
  begin = pair_safe_start(text, begin, hit_start);
  std::size_t end = hit_end;
  // The ceiling is clamped to the text. For example, hit_end 90 with reach 40 in a 100-unit text
  // stops at 100.
  const std::size_t ceiling = std::min(text.size(), hit_end + reach);
  while (end < ceiling && !scan::is_line_break(text[end])) ++end;
  end = pair_safe_end(text, end, hit_end);
  return Passage{begin, end - begin};
}

ImportOutcome Session::import_document(const ImportRequest& request,
                                       const ConfirmReplace& confirm) {
  ImportOutcome outcome = lantaro::import_document(run_.corpus_path(), request, confirm);
  // The tree is read again only on success, so a refused import leaves the indices and ticks
  // unchanged.
  if (outcome.succeeded()) rescan_keeping_ticks();
  return outcome;
}

void Session::remember_keyword(std::u16string_view keyword) {
  // An empty keyword also returns here, since find_first_not_of on an empty view gives npos.
  if (keyword.find_first_not_of(u' ') == std::u16string_view::npos) return;
  // An existing copy is removed first, so a repeated keyword moves to the front instead of
  // appearing twice. Once the list passes kRecentKeywords entries, the oldest is dropped.
  std::erase(recent_keywords_, keyword);
  recent_keywords_.insert(recent_keywords_.begin(), std::u16string(keyword));
  if (recent_keywords_.size() > kRecentKeywords) recent_keywords_.pop_back();
}

Message Session::create_directory(std::string_view name, const std::optional<std::string>& parent) {
  Message message = create_library_directory(run_.corpus_path(), name, parent);
  // Any message other than DirectoryCreated leaves the tree and ticks untouched.
  if (message == Message::DirectoryCreated) rescan_keeping_ticks();
  return message;
}

std::string unreadable_documents_text(const std::vector<Document>& documents, bool extracting) {
  std::vector<std::string> names;
  names.reserve(documents.size());
  // Display names are converted to UTF-8 in document order for the message.
  for (const Document& d : documents) names.push_back(utf16_to_utf8(d.display_name));
  return unreadable_documents_message(names, extracting);
}

std::string unreadable_document_text(const Document& document) {
  return unreadable_document_message(utf16_to_utf8(document.display_name));
}

}  // namespace lantaro
