/*
 * Turns each outcome the engine can report into its fixed UTF-8 Chinese wording, and builds the
 * messages that carry a variable part by splicing names, paths and counts into fixed phrases.
 * message_text looks up a table of literals, while the other functions each return a freshly built
 * string. The functions keep no state and depend on no call order. The only helper, with_names,
 * caps a list of names at ten so that long lists stay short.
 */
#include "engine/common/messages.h"

namespace lantaro {

// The returned view points into a string literal, so it stays valid for the whole run. The switch
// has no default, which lets a compiler warning flag an enumerator added without text. The empty
// view after the switch is reached only for a value outside the enumerators, such as a cast
// integer.
std::string_view message_text(Message message) {
  switch (message) {
    case Message::ChooseTxtFile: return "请选择TXT格式的语料文件！";
    case Message::EnterDisplayName: return "请输入要显示的语料文档名称！";
    case Message::ChooseTargetLocation: return "请选择要将语料存放到的位置！";
    case Message::ImportSucceeded: return "语料导入成功";
    case Message::ImportFailed: return "语料导入失败";
    case Message::EnterDirectoryName: return "请输入新目录名称！";
    case Message::ChooseParentDirectory: return "请先选择新子目录所属的上级目录！";
    case Message::DirectoryCreated: return "新目录创建成功！";
    case Message::DirectoryFailed: return "新目录创建失败！";
    // Adjacent literals are joined into one at compile time. The escapes put a backslash and a
    // double quote into the list of forbidden characters.
    case Message::NameNotUsable:
      return "名称不可用：名称不能只有空格，不能含有 / \\ : * ? \" < > | "
             "或控制字符，不能以“.”结尾，"
             "不能过长，也不能是 CON、NUL、COM1 等 Windows 保留的设备名！";
    case Message::NothingTicked: return "搜索前请先选择语料文献！";
    case Message::NoDocumentTicked: return "请在文献列表中选择要搜索的语料文件！";
    case Message::EnterKeyword: return "请输入检索关键词！";
    case Message::TooManyKeywords: return "最多支持两个关键词，请用一个空格分隔。";
    case Message::CountOutOfRange: return "字数必须是0到100000之间的整数！";
    case Message::LastPositionReached: return "当前已到最末位置";
    case Message::NoDocumentDisplayed: return "请先在文献列表中双击要显示的文献！";
    case Message::NoSearchYet: return "请先进行检索！";
    case Message::NoResultsToExtract: return "当前没有搜索结果可供提取！";
    case Message::NothingToSave: return "当前没有内容可保存！";
    case Message::SaveSucceeded: return "保存成功！";
    case Message::SaveFailed: return "保存失败！";
    case Message::NoResultsToExport: return "当前没有搜索结果供导出！";
    case Message::StopCaption: return "停止";
    case Message::SearchStopped: return "检索已停止，结果列表保持不变。";
    case Message::ExtractionStopped: return "提取已停止，结果列表保持不变。";
    case Message::SpreadsheetAppFailed:
      return "Excel 程序创建失败！可能没有安装Excel,或本软件没有获得调用excel的权限。";
    case Message::ResultsExceedSheet:
      return "结果超过电子表格的最大行数（1048576行），无法导出到EXCEL，"
             "请改用导出到TXT或缩小检索范围！";
    case Message::FrequencyLengthOutOfRange: return "字词长度必须是1到6之间的整数！";
    case Message::CollocateLengthOutOfRange: return "搭配词长度必须是1到4之间的整数！";
    case Message::ClusterLengthOutOfRange: return "词簇长度必须是1到5之间的整数！";
    case Message::MinimumOutOfRange: return "最低频次必须是正整数！";
    case Message::CoOccurrenceMinimumOutOfRange: return "最低共现必须是正整数！";
    case Message::NoHitsToAnalyse: return "上次检索没有命中，无可统计！";
    case Message::NothingTickedToCount: return "统计前请先在文献列表中勾选语料文献！";
    case Message::TableTooLarge:
      return "统计表过大，超出可用内存，请减少所选文献或缩短长度后再试！";
    case Message::NothingCounted: return "当前没有统计结果可导出！";
    case Message::TableExceedsSheet:
      return "统计表超过电子表格的最大行数（1048576行），无法导出到EXCEL，请改用导出TXT！";
    case Message::AnalysisRunning: return "正在统计，请稍候……";
    case Message::AnalysisStopped: return "统计已停止。";
    case Message::PlotSaved: return "图片保存成功！";
    case Message::KeepWorkbookQuestion: return "是否将结果另存为Excel文件？";
    case Message::PatternInvalid: return "正则表达式有误";
    case Message::PatternMatchesEmpty:
      return "正则表达式可以匹配空字符串（如 a* 或 "
             "a?），无法检索！请改为每处至少匹配一个字符的表达式。";
    case Message::PatternTooComplex:
      return "正则表达式回溯次数超过上限，检索已停止！请简化表达式（避免 (a+)+ 这类嵌套重复）。";
    case Message::PatternTooDeep:
      return "正则表达式在很长的行上匹配所需的内存超过上限，检索已停止！请限定重复的次数（例如用 "
             "{1,1000} 代替 +）。";
    case Message::PatternNotFoldable:
      return "此正则表达式中的汉字无法做繁简或异体通查，请取消通查后再检索！";
    case Message::SearchOutOfMemory:
      return "内存不足，检索已停止！请减少勾选的文献或左右显示字数后再试。";
    case Message::UnknownFoldLevel: return "通查方式只能是“繁简”或“异体”！";
    case Message::ReplaceWithYes: return "如需替换，请加 --yes 再执行。";
    case Message::ExportIntoLibrary:
      return "导出文件不能放在语料库文件夹中（会覆盖或混入语料文献），请换一个位置！";
  }
  return {};
}

// The name is turned into a std::string first because a literal cannot be added to a string_view;
// once one side is a std::string, each + appends.
std::string replace_document_question(std::string_view display_name_utf8) {
  return "目标目录中已有名为“" + std::string(display_name_utf8) + "”的文献，是否替换？";
}

std::string corpus_folder_unusable_message(std::string_view corpus_folder_utf8) {
  return "语料库文件夹“" + std::string(corpus_folder_utf8) + "”不是文件夹，无法读取语料。";
}

std::string frequency_summary(std::size_t documents, unsigned long long total,
                              unsigned long long types, std::size_t shown,
                              std::string_view fold_choice) {
  // std::to_string writes plain decimal with no digit grouping. For example, documents 3, total
  // 1200, types 45 and shown 20 give "共统计3部文献，1200个位置，45种；列出20种".
  std::string text = "共统计" + std::to_string(documents) + "部文献，" + std::to_string(total) +
                     "个位置，" + std::to_string(types) + "种；列出" + std::to_string(shown) + "种";
  // An empty choice adds nothing. A choice of "繁简" appends "（繁简）".
  if (!fold_choice.empty()) text += "（" + std::string(fold_choice) + "）";
  return text;
}

std::string collocate_summary(unsigned long long hits, unsigned long long window,
                              unsigned long long total, std::size_t shown) {
  // The counts appear in the same order as the parameters: hits, then window positions, then total
  // positions, then shown collocates.
  return "命中" + std::to_string(hits) + "处，窗口内" + std::to_string(window) +
         "个位置，所检索文献共" + std::to_string(total) + "个位置；列出" + std::to_string(shown) +
         "个搭配词（双击查看所在语句）";
}

std::string cluster_summary(unsigned long long hits, unsigned long long counted,
                            std::size_t shown) {
  return "命中" + std::to_string(hits) + "处，计入" + std::to_string(counted) + "处；列出" +
         std::to_string(shown) + "种（双击查看所在语句）";
}

std::string dispersion_summary(std::size_t documents, unsigned long long hits) {
  // The text names hits before documents, the reverse of the parameter order. Documents 4 and hits
  // 17 give "共17处命中，分布于4部文献；…".
  return "共" + std::to_string(hits) + "处命中，分布于" + std::to_string(documents) +
         "部文献；单击竖线在“单个文献全文”中查看该处";
}

std::string narrowed_results_status(std::string_view what, std::size_t items) {
  return "含“" + std::string(what) + "”的检索结果共" + std::to_string(items) + "条";
}

std::string cannot_open_message(std::string_view page_utf8) {
  return "无法打开“" + std::string(page_utf8) + "”：系统中没有能打开它的程序。";
}

std::string saved_file_detail(std::string_view path_utf8) {
  return "文件位置：" + std::string(path_utf8);
}

std::string unsaved_file_detail(std::string_view path_utf8, UnsavedReason reason) {
  // The failure detail starts with the same path line as a successful save, followed by a line
  // break, so the cause appears on a line of its own.
  std::string detail = saved_file_detail(path_utf8) + "\n";
  switch (reason) {
    case UnsavedReason::NoFolder: return detail + "所在的文件夹不存在。";
    case UnsavedReason::IsFolder: return detail + "此位置已有同名的文件夹。";
    // Unknown leaves the switch and falls through to the general cause below. An out-of-range
    // value also ends there.
    case UnsavedReason::Unknown: break;
  }
  return detail + "可能没有写入此位置的权限，或磁盘空间不足。";
}

std::string plot_rows_note(std::size_t shown, std::size_t documents) {
  return "图中只有前" + std::to_string(shown) + "部文献（共" + std::to_string(documents) + "部）。";
}

std::string plot_title(std::string_view keywords_utf8, std::size_t documents,
                       unsigned long long hits) {
  return "检索“" + std::string(keywords_utf8) + "”：共" + std::to_string(hits) + "处命中，分布于" +
         std::to_string(documents) + "部文献";
}

namespace {

// Up to ten names, then "等N<unit>": a message box must still fit on the screen.
std::string with_names(std::string text, const std::vector<std::string>& names,
                       std::string_view unit) {
  // No more than ten names are written. With 12 names, the first ten are joined and "等12部"
  // follows. The suffix gives the full count, not the number left out. With ten or fewer names
  // there is no suffix, and an empty list returns the heading alone.
  std::size_t shown = names.size() < 10 ? names.size() : 10;
  for (std::size_t i = 0; i < shown; ++i) {
    // The separator goes only between names, never before the first one.
    if (i) text += "、";
    text += names[i];
  }
  if (names.size() > shown) text += "等" + std::to_string(names.size()) + std::string(unit);
  return text;
}

}  // namespace

std::string unreadable_documents_message(const std::vector<std::string>& names, bool extracting) {
  // The flag picks between two headings that differ only in the final verb. The unit "部" counts
  // documents.
  return with_names(extracting ? "以下文献无法读取，未被提取：" : "以下文献无法读取，未被搜索：",
                    names, "部");
}

std::string unlisted_folders_message(const std::vector<std::string>& folders) {
  // Uses the same ten-name cap, with "个" as the unit for folders.
  return with_names("以下文件夹无法打开，其中的文献未列入文献库：", folders, "个");
}

std::string unreadable_document_message(std::string_view display_name_utf8) {
  return "以下文献无法读取：" + std::string(display_name_utf8);
}

std::string found_forms_heading(std::size_t kinds) {
  return "检索到" + std::to_string(kinds) + "种字形（按命中次数排列）：";
}

std::string more_forms_note(std::size_t rest) { return "……另有" + std::to_string(rest) + "种"; }

// The position is inserted as given, so the caller supplies the count starting from 1. For
// example, 5 with MissingClosingParenthesis gives "正则表达式有误：第5个字符处，缺少右括号“)”".
std::string pattern_error_message(std::size_t position, PatternProblem problem,
                                  std::string_view engine_reason_utf8) {
  std::string reason;
  switch (problem) {
    case PatternProblem::MissingClosingParenthesis: reason = "缺少右括号“)”"; break;
    case PatternProblem::UnmatchedClosingParenthesis: reason = "多余的右括号“)”"; break;
    case PatternProblem::MissingSquareBracket: reason = "字符类缺少右方括号“]”"; break;
    case PatternProblem::NothingToRepeat: reason = "重复符号前没有可重复的内容"; break;
    case PatternProblem::RepeatOutOfOrder: reason = "重复次数{m,n}中m大于n"; break;
    case PatternProblem::RepeatTooBig: reason = "重复次数过大"; break;
    case PatternProblem::EndsInBackslash: reason = "末尾的反斜杠“\\”后缺少字符"; break;
    case PatternProblem::UnknownEscape: reason = "无法识别的转义序列"; break;
    case PatternProblem::BadRange: reason = "字符范围无效（起点大于终点或不是单个字符）"; break;
    case PatternProblem::UnknownProperty: reason = "未知的Unicode属性名"; break;
    case PatternProblem::LookbehindNotFixed: reason = "向后断言的长度不固定"; break;
    case PatternProblem::Unterminated: reason = "名称、条件或注释没有结束"; break;
    case PatternProblem::NoSuchGroup: reason = "引用了不存在的分组"; break;
    case PatternProblem::BadCodePoint:
      reason = "字符编码无效（D800–DFFF 之间或大于 10FFFF 的编码不代表字符）";
      break;
    case PatternProblem::SingleUnit: reason = "不支持 \\C（它可能只匹配半个字）"; break;
    // For Other, the engine's own reason is used word for word. A problem value outside the
    // enumerators leaves the reason empty, so the text ends after "处，".
    case PatternProblem::Other: reason = std::string(engine_reason_utf8); break;
  }
  return "正则表达式有误：第" + std::to_string(position) + "个字符处，" + reason;
}

std::string displayed_document_status(std::string_view display_name_utf8, std::size_t characters) {
  return "当前显示的文献：" + std::string(display_name_utf8) + "，共计" +
         std::to_string(characters) + "字";
}

std::string search_status_message(std::size_t items, std::size_t searched,
                                  std::size_t hit_documents) {
  // The first status line. The hit count in the second line comes from search_hits_message, which
  // takes the same hit_documents value.
  return "符合条件的语句数量为" + std::to_string(items) + "，共搜索了" + std::to_string(searched) +
         "部文献，" + std::to_string(hit_documents) + "部文献被命中";
}

std::string search_hits_message(std::size_t hit_documents, std::size_t hits) {
  return "命中文献总数为" + std::to_string(hit_documents) + "，总计命中次数为" +
         std::to_string(hits);
}

std::string worker_stage_message(WorkerStage stage, unsigned thread) {
  // The thread number is converted once and shared by all three wordings. A stage outside the
  // enumerators falls through to an empty string.
  const std::string number = std::to_string(thread);
  switch (stage) {
    case WorkerStage::Started: return "成功启动线程" + number;
    case WorkerStage::Running: return "线程" + number + "正在执行";
    case WorkerStage::Ended: return "结束线程" + number;
  }
  return {};
}

}  // namespace lantaro
