#pragma once
// One working session over a library: what the user has in front of them (the library as last
// read, the last search, the list shown now) and every operation that works on it. Both front
// ends go through it, so each rule (the order of a search's checks, what extraction and export
// take as input, how unreadable documents are reported) is written once, here. Operations return
// an outcome: a value, or the message that refuses them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/messages.h"
#include "engine/common/outcome.h"
#include "engine/common/run_directory.h"
#include "engine/corpus/library_edit.h"
#include "engine/corpus/library_tree.h"
#include "engine/export/spreadsheet_export.h"
#include "engine/extraction/extractor.h"
#include "engine/retrieval/context_passage.h"
#include "engine/retrieval/document_store.h"
#include "engine/retrieval/result_list.h"
#include "engine/retrieval/result_order.h"
#include "engine/retrieval/search_request.h"
#include "engine/retrieval/searcher.h"

namespace lantaro {

class Spreadsheet;

// A checked search, ready to run (on any thread).
struct SearchPlan {
  std::vector<Document> documents;  // tree order
  SearchRequest request;
};

// What a workbook export writes: the list shown and the last search's hit grid, copied (the texts
// are shared, not copied) so that it can be written on another thread while the session goes on.
struct WorkbookContent {
  std::shared_ptr<const ResultList> list;
  std::vector<HitGridRow> grid;
};

// A sort of the list shown, to run on any thread: it holds the search it sorts, so it stays valid
// whatever the session does meanwhile.
struct SortJob {
  std::shared_ptr<const ResultList> list;  // the search's items, or a list narrowed from them
  ResultOrder order = ResultOrder::Left;
  Collation collation = Collation::CodePoint;
  std::uint64_t generation = 0;  // the list shown it was made for
};
// The job's list in its order (a copy; texts and span buffers shared).
ResultList sorted_items(const SortJob& job);

// Documents read for work on whole texts; those that could not be read are listed apart.
struct ReadDocuments {
  ResultList list;  // documents and texts, no items
  std::vector<Document> unreadable;
};

class Session {
 public:
  // Reads the library at once.
  explicit Session(RunDirectory run);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const RunDirectory& run_directory() const { return run_; }
  // Whether a file saved as `file` would change the library: land below its corpus folder (also
  // through links), or replace a file one of its documents is a link to. Exports refuse such
  // names.
  bool would_change_library(const std::filesystem::path& file) const {
    return run_.holds_in_corpus(file) || library_.reaches_through_link(file);
  }

  // The library as last read (read at construction and by rescan()).
  const LibraryTree& library() const { return library_; }
  // "以下文件夹无法打开，…" naming the folders the last reading of the library could not list
  // (the corpus folder itself by its full path); empty when it listed them all.
  std::string unlisted_folders_text() const;
  // Reads the library again; every item starts unticked.
  void rescan();
  // Reads the library again after it changed: items still there keep their ticks, new ones
  // arrive unticked.
  void rescan_keeping_ticks();

  // The window's ticks, one per library item (1 ticked), as the user set them in the tree.
  const std::vector<unsigned char>& ticks() const { return ticks_; }
  // How the tree shows an item (tick_states of library_tree.h): a folder from its documents.
  TickState tick_state(std::size_t item) const {
    return item < tick_states_.size() ? tick_states_[item] : TickState::Unticked;
  }
  // Ticks or unticks an item and everything below it.
  void set_ticked(std::size_t item, bool ticked);
  // Ticks or unticks the whole library.
  void set_all_ticked(bool ticked);
  // Ticks (one per library item) for "/"-separated paths, as a user ticks them in the tree: a
  // directory ticks everything below it; no path at all, "" or "/" tick the whole library.
  // Nothing when a path names nothing; `unknown` is then that path.
  std::optional<std::vector<unsigned char>> ticks_for_paths(const std::vector<std::string>& paths,
                                                            std::string* unknown = nullptr) const;

  // The documents ticked, in tree order, after the checks every search starts with: something
  // ticked ("搜索前请先选择语料文献！"), then a document among the ticks
  // ("请在文献列表中选择要搜索的语料文件！").
  Outcome<std::vector<Document>> ticked(const std::vector<unsigned char>& ticks) const;
  // The search's checks in their order: ticked() above, then the keyword and the numbers of the
  // form. Without ticks: the session's own.
  Outcome<SearchPlan> plan_search(const std::vector<unsigned char>& ticks,
                                  const SearchForm& form) const;
  Outcome<SearchPlan> plan_search(const SearchForm& form) const {
    return plan_search(ticks_, form);
  }
  // Runs a plan. Safe on a worker thread while the session is otherwise left alone; the results
  // become the session's only through accept_search(), so a cancelled run leaves no trace.
  SearchResults run_search(SearchPlan plan, const SearchOptions& options = {});
  // The results become the last search, and the list shown is theirs.
  const SearchResults& accept_search(SearchResults results);
  // All three at once, as the command line searches.
  Outcome<const SearchResults*> search(const std::vector<unsigned char>& ticks,
                                       const SearchForm& form, const SearchOptions& options = {});
  // Forgets the last search (a new one is about to start).
  void clear_search();
  // The same, but keeps the last search and the list shown aside until the next accept_search()
  // or clear_search() drops them, or restore_search() brings them back (a stopped search leaves
  // the earlier results as they were).
  void set_search_aside();
  void restore_search();

  // Shows the list in `order` with characters compared under `collation` (the orders of
  // result_order.h, computed from the order the items were found in, which last_search() keeps);
  // exports and context passages follow it. Refused (false) for a list without hits, such as
  // extracted sentences, which has only document order.
  bool sort_shown(ResultOrder order, Collation collation = Collation::CodePoint);
  ResultOrder shown_order() const { return order_; }
  // The same in two halves, for a front end that sorts a long list on another thread: the job
  // (nothing when sort_shown would refuse, or the order is document order or already shown, which
  // need no work), then its sorted list, which becomes the list shown unless that was replaced
  // meanwhile (false then).
  std::optional<SortJob> sort_job(ResultOrder order, Collation collation) const;
  bool accept_sort(const SortJob& job, ResultList sorted);
  // The collation last asked for; it stays when the list is replaced, as the user's choice.
  Collation shown_collation() const { return collation_; }

  // Nullptr before the first search.
  const SearchResults* last_search() const { return last_.get(); }
  // The same, shared with work on another thread.
  std::shared_ptr<const SearchResults> last_search_shared() const { return last_; }
  // The last search's items, or the sentences extracted since.
  const ResultList& shown() const;
  // The same list, shared rather than copied: work on another thread reads it while the session
  // goes on (a new search, another order).
  std::shared_ptr<const ResultList> shown_shared() const;
  // Changes whenever the list shown is replaced (not when it is sorted): work started on one list
  // can tell whether it is still the one shown when it ends.
  std::uint64_t shown_generation() const { return generation_; }

  // What extraction works on: the documents the last search hit, with their texts. Refused with
  // "当前没有搜索结果可供提取！" when there was no search or it hit nothing.
  Outcome<ResultList> extraction_source() const;
  // Reads the documents themselves (extraction without a search, on the command line).
  ReadDocuments read_documents(std::vector<Document> documents);
  // Extracts from `source` (extraction_source() or read_documents()); touches nothing of the
  // session, so it is safe on a worker thread like run_search.
  ExtractionResult extract(const ResultList& source, ExtractionMode mode,
                           const ExtractionOptions& options = {}) const;
  // The extracted sentences (or any other list) become the list shown; the last search stays for
  // the hit grid.
  void show_sentences(ResultList sentences);
  // The last search's own items become the list shown again, in the order found.
  void show_last_search();

  // The TXT export of the list shown, as shown (empty after an extraction that found nothing), or
  // "当前没有搜索结果可供提取！" when no search has results.
  Outcome<std::u16string> export_text() const;
  // The same in two halves, for a front end that builds the text on another thread: the list
  // (or the refusal), then result_text() of text_export.h on it.
  Outcome<std::shared_ptr<const ResultList>> text_export_list() const;
  // Writes that text to `target`: "保存成功！" or "保存失败！" (and the refusal above;
  // "当前没有内容可保存！" for an empty text, as the window's 保存 says).
  Message save_text(const std::filesystem::path& target) const;
  // The workbook export of the list shown and the last search's hit grid.
  SpreadsheetExportResult export_workbook(Spreadsheet& spreadsheet,
                                          const SpreadsheetProgressCallback& progress = {}) const;
  // The same in two halves, for a front end that writes on another thread: the content
  // ("当前没有搜索结果供导出！" when no search has results, "结果超过电子表格的最大行数……" when
  // a sheet cannot hold its rows; the list as shown otherwise, even an empty one), then the
  // writing, safe on any thread.
  Outcome<WorkbookContent> workbook_content() const;
  SpreadsheetExportResult export_workbook(Spreadsheet& spreadsheet, const WorkbookContent& content,
                                          const SpreadsheetProgressCallback& progress = {}) const;

  // A document's decoded text for the full-text view, or nothing when it cannot be read; `hits`
  // gets the last search's hits in it.
  DocumentText read_document(const Document& document, std::vector<Hit>* hits = nullptr);
  // The last search's hits in a document's text: taken from its items where the search hit the
  // document, else matched now (a document the search did not cover).
  std::vector<Hit> hits_in(const Document& document, std::u16string_view text) const;
  // The context passage of an item of the list shown, with the lengths the settings file gives
  // now (read at every call, so an edited file takes effect without a restart).
  std::optional<Passage> context_of(std::size_t item) const;
  // The line of the document an item of the list shown stands in, but no more than `reach`
  // characters either side of its hit (a document without line breaks is one line), never
  // cutting a surrogate pair.
  std::optional<Passage> line_of(std::size_t item, std::size_t reach) const;

  // The keywords searched in this session, the latest first, each once, at most kRecentKeywords.
  static constexpr std::size_t kRecentKeywords = 30;
  const std::vector<std::u16string>& recent_keywords() const { return recent_keywords_; }
  // A keyword of only spaces is no keyword to go back to.
  void remember_keyword(std::u16string_view keyword);

  // The library grows; on success it is read again, keeping the ticks.
  ImportOutcome import_document(const ImportRequest& request, const ConfirmReplace& confirm);
  Message create_directory(std::string_view name, const std::optional<std::string>& parent);

 private:
  RunDirectory run_;
  LibraryTree library_;
  std::vector<unsigned char> ticks_;
  std::vector<TickState> tick_states_;
  DocumentStore store_;
  std::shared_ptr<const SearchResults> last_;
  std::shared_ptr<const ResultList> sentences_;  // shown instead of the last search's items
  // The list shown in another order than found; the last search keeps the order it found its
  // items in, so every order is computed from that one.
  std::shared_ptr<const ResultList> sorted_;
  ResultOrder order_ = ResultOrder::Document;
  Collation collation_ = Collation::CodePoint;
  std::uint64_t generation_ = 0;
  struct Aside {
    std::shared_ptr<const SearchResults> last;
    std::shared_ptr<const ResultList> sentences, sorted;
    ResultOrder order;
  };
  std::optional<Aside> aside_;
  std::vector<std::u16string> recent_keywords_;

  const ResultList& found() const;
  // The list a sort reorders: the search's items, or hits narrowed from them (never sentences).
  std::shared_ptr<const ResultList> sortable() const;
  // Whether there is anything to export: a list shown, or a search that found something (whose
  // list shown may be empty after an extraction). Exports refuse only when not.
  bool has_search_results() const;
  void shown_replaced();
};

// "以下文献无法读取，未被搜索：…" for the documents a search could not open ("…未被提取：…" for
// those an extraction could not read again).
std::string unreadable_documents_text(const std::vector<Document>& documents,
                                      bool extracting = false);
// "以下文献无法读取：…" for a document the full-text view could not open.
std::string unreadable_document_text(const Document& document);

}  // namespace lantaro
