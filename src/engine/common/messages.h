#pragma once
// Every message the user can be shown, in one table, so that the GUI and the command line say
// exactly the same words and the engine can report an outcome without knowing how it is shown.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lantaro {

enum class Message {
  // Corpus library: import and directory creation.
  ChooseTxtFile,          // 请选择TXT格式的语料文件！
  EnterDisplayName,       // 请输入要显示的语料文档名称！
  ChooseTargetLocation,   // 请选择要将语料存放到的位置！
  ImportSucceeded,        // 语料导入成功
  ImportFailed,           // 语料导入失败
  EnterDirectoryName,     // 请输入新目录名称！
  ChooseParentDirectory,  // 请先选择新子目录所属的上级目录！
  DirectoryCreated,       // 新目录创建成功！
  DirectoryFailed,        // 新目录创建失败！
  NameNotUsable,          // 名称不可用：……（the rules a new name must follow）
  // Search.
  NothingTicked,        // 搜索前请先选择语料文献！
  NoDocumentTicked,     // 请在文献列表中选择要搜索的语料文件！
  EnterKeyword,         // 请输入检索关键词！
  TooManyKeywords,      // 最多支持两个关键词，请用一个空格分隔。
  CountOutOfRange,      // 字数必须是0到100000之间的整数！
  LastPositionReached,  // 当前已到最末位置
  NoDocumentDisplayed,  // 请先在文献列表中双击要显示的文献！
  NoSearchYet,          // 请先进行检索！
  // Extraction and export.
  NoResultsToExtract,    // 当前没有搜索结果可供提取！
  NothingToSave,         // 当前没有内容可保存！
  SaveSucceeded,         // 保存成功！
  SaveFailed,            // 保存失败！
  NoResultsToExport,     // 当前没有搜索结果供导出！
  StopCaption,           // 停止 (the search button while work runs)
  SearchStopped,         // 检索已停止，结果列表保持不变。
  ExtractionStopped,     // 提取已停止，结果列表保持不变。
  SpreadsheetAppFailed,  // Excel 程序创建失败！可能没有安装Excel,或本软件没有获得调用excel的权限。
  ResultsExceedSheet,    // 结果超过电子表格的最大行数（1048576行）……
  // Analysis.
  FrequencyLengthOutOfRange,      // 字词长度必须是1到6之间的整数！
  CollocateLengthOutOfRange,      // 搭配词长度必须是1到4之间的整数！
  ClusterLengthOutOfRange,        // 词簇长度必须是1到5之间的整数！
  MinimumOutOfRange,              // 最低频次必须是正整数！
  CoOccurrenceMinimumOutOfRange,  // 最低共现必须是正整数！
  NoHitsToAnalyse,                // 上次检索没有命中，无可统计！
  NothingTickedToCount,           // 统计前请先在文献列表中勾选语料文献！
  TableTooLarge,  // 统计表过大，超出可用内存，请减少所选文献或缩短长度后再试！
  NothingCounted,        // 当前没有统计结果可导出！
  TableExceedsSheet,     // 统计表超过电子表格的最大行数（1048576行）……
  AnalysisRunning,       // 正在统计，请稍候……
  AnalysisStopped,       // 统计已停止。
  PlotSaved,             // 图片保存成功！
  KeepWorkbookQuestion,  // 是否将结果另存为Excel文件？
  // Patterns and folding.
  PatternInvalid,       // 正则表达式有误 (pattern_error_message gives the whole text)
  PatternMatchesEmpty,  // 正则表达式可以匹配空字符串……
  PatternTooComplex,    // 正则表达式回溯次数超过上限……
  PatternTooDeep,       // 正则表达式在很长的行上匹配所需的内存超过上限……
  PatternNotFoldable,   // 此正则表达式无法与繁简/异体通查同用……
  SearchOutOfMemory,    // 内存不足，检索已停止！……
  UnknownFoldLevel,     // --fold 只能是“繁简”或“异体”
  // The command line's own.
  ReplaceWithYes,     // 如需替换，请加 --yes 再执行。
  ExportIntoLibrary,  // 导出文件不能放在语料库文件夹中……
};

// What is wrong with a pattern that does not compile, for the errors users make most.
enum class PatternProblem {
  MissingClosingParenthesis,
  UnmatchedClosingParenthesis,
  MissingSquareBracket,
  NothingToRepeat,
  RepeatOutOfOrder,
  RepeatTooBig,
  EndsInBackslash,
  UnknownEscape,
  BadRange,
  UnknownProperty,
  LookbehindNotFixed,
  Unterminated,
  NoSuchGroup,
  BadCodePoint,  // a surrogate or beyond U+10FFFF
  SingleUnit,    // \C, which could match half a character
  Other,         // told in the engine's own words
};

// The exact Chinese text (UTF-8).
std::string_view message_text(Message message);

// Texts with a variable part.
// Asked before an import replaces a document of the same name.
std::string replace_document_question(std::string_view display_name_utf8);
// When the corpus folder's path is taken by something that is not a folder (a file, say).
std::string corpus_folder_unusable_message(std::string_view corpus_folder_utf8);
// The summary lines above the analysis tables.
// `fold_choice`: the fold level's choice (UTF-8) when the forms were joined, else empty.
std::string frequency_summary(std::size_t documents, unsigned long long total,
                              unsigned long long types, std::size_t shown,
                              std::string_view fold_choice = {});
std::string collocate_summary(unsigned long long hits, unsigned long long window,
                              unsigned long long total, std::size_t shown);
std::string cluster_summary(unsigned long long hits, unsigned long long counted, std::size_t shown);
std::string dispersion_summary(std::size_t documents, unsigned long long hits);
// The status line of the result list narrowed to the items with `what` (UTF-8).
std::string narrowed_results_status(std::string_view what, std::size_t items);
// When the desktop has nothing that opens a page or file the user asked to see.
std::string cannot_open_message(std::string_view page_utf8);
// Under "保存成功！": where the file went, as the system writes the path.
std::string saved_file_detail(std::string_view path_utf8);
// Under "保存失败！": where the file was to go, and why it could not, where that can be told.
enum class UnsavedReason { NoFolder, IsFolder, Unknown };
std::string unsaved_file_detail(std::string_view path_utf8, UnsavedReason reason);
// After "图片保存成功！" for a plot of more documents than a picture holds.
std::string plot_rows_note(std::size_t shown, std::size_t documents);
// The title of a saved dispersion plot: what was searched, and the summary's counts.
std::string plot_title(std::string_view keywords_utf8, std::size_t documents,
                       unsigned long long hits);
// After a search that could not read some documents: names up to ten, then "等N部"; after an
// extraction (`extracting`), the same saying they were not extracted from.
std::string unreadable_documents_message(const std::vector<std::string>& display_names_utf8,
                                         bool extracting = false);
// After reading a library with folders whose contents could not be listed: names up to ten, then
// "等N个".
std::string unlisted_folders_message(const std::vector<std::string>& folders_utf8);
// When the full-text view cannot open a document (no search involved).
std::string unreadable_document_message(std::string_view display_name_utf8);
// Above the forms a folded or pattern search found: "检索到N种字形（按命中次数排列）："; below
// the first of them: "……另有N种".
std::string found_forms_heading(std::size_t kinds);
std::string more_forms_note(std::size_t rest);
// "正则表达式有误：第N个字符处，<reason>"; `position` counts characters from 1, `engine_reason`
// is used for PatternProblem::Other.
std::string pattern_error_message(std::size_t position, PatternProblem problem,
                                  std::string_view engine_reason_utf8);
// The status line while the full-text view shows a document: its name and length in characters.
std::string displayed_document_status(std::string_view display_name_utf8, std::size_t characters);
// The two summary lines of a search: "符合条件的语句数量为n，共搜索了d部文献，h部文献被命中" and
// "命中文献总数为h，总计命中次数为t".
std::string search_status_message(std::size_t items, std::size_t searched,
                                  std::size_t hit_documents);
std::string search_hits_message(std::size_t hit_documents, std::size_t hits);
// What an extraction worker reports: "成功启动线程n", "线程n正在执行", "结束线程n".
enum class WorkerStage { Started, Running, Ended };
std::string worker_stage_message(WorkerStage stage, unsigned thread);

}  // namespace lantaro
