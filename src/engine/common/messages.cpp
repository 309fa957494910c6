#include "engine/common/messages.h"

namespace lantaro {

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
    case Message::NothingTicked: return "搜索前请先选择语料文献！";
    case Message::NoDocumentTicked: return "请在文献列表中选择要搜索的语料文件！";
    case Message::EnterKeyword: return "请输入检索关键词！";
    case Message::CountOutOfRange: return "字数必须是0到100000之间的整数！";
    case Message::LastPositionReached: return "当前已到最末位置";
    case Message::NoDocumentDisplayed: return "请先在文献列表中双击要显示的文献！";
    case Message::NoSearchYet: return "请先进行检索！";
    case Message::NoResultsToExtract: return "当前没有搜索结果可供提取！";
    case Message::NothingToSave: return "当前没有内容可保存！";
    case Message::SaveSucceeded: return "保存成功！";
    case Message::SaveFailed: return "保存失败！";
    case Message::NoResultsToExport: return "当前没有搜索结果供导出！";
    case Message::SpreadsheetAppFailed:
      return "Excel 程序创建失败！可能没有安装Excel,或本软件没有获得调用excel的权限。";
    case Message::PatternInvalid: return "正则表达式有误";
    case Message::PatternMatchesEmpty:
      return "正则表达式可以匹配空字符串（如 a* 或 "
             "a?），无法检索！请改为每处至少匹配一个字符的表达式。";
    case Message::PatternTooComplex:
      return "正则表达式回溯次数超过上限，检索已停止！请简化表达式（避免 (a+)+ 这类嵌套重复）。";
    case Message::PatternNotFoldable:
      return "此正则表达式中的汉字无法做繁简或异体通查，请取消通查后再检索！";
    case Message::UnknownFoldLevel: return "通查方式只能是“繁简”或“异体”！";
  }
  return {};
}

std::string replace_document_question(std::string_view display_name_utf8) {
  return "目标目录中已有名为“" + std::string(display_name_utf8) + "”的文献，是否替换？";
}

std::string corpus_folder_unusable_message(std::string_view corpus_folder_utf8) {
  return "语料库文件夹“" + std::string(corpus_folder_utf8) + "”不是文件夹，无法读取语料。";
}

std::string unreadable_documents_message(const std::vector<std::string>& names) {
  std::string text = "以下文献无法读取，未被搜索：";
  std::size_t shown = names.size() < 10 ? names.size() : 10;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i) text += "、";
    text += names[i];
  }
  if (names.size() > shown) text += "等" + std::to_string(names.size()) + "部";
  return text;
}

std::string found_forms_heading(std::size_t kinds) {
  return "检索到" + std::to_string(kinds) + "种字形（按命中次数排列）：";
}

std::string more_forms_note(std::size_t rest) { return "……另有" + std::to_string(rest) + "种"; }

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
    case PatternProblem::Other: reason = std::string(engine_reason_utf8); break;
  }
  return "正则表达式有误：第" + std::to_string(position) + "个字符处，" + reason;
}

std::string displayed_document_status(std::string_view display_name_utf8, std::size_t characters) {
  return "当前显示的文献：" + std::string(display_name_utf8) + "，共计" +
         std::to_string(characters) + "字";
}

}  // namespace lantaro
