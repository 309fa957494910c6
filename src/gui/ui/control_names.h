#pragma once
// The design names of the controls and commands the program works with, each written once with
// the class its object has. The window definitions place controls under these names, the typed
// control structs (window_controls.h) bind their fields to them, and the tests look controls up
// through them, so a renamed control changes in one place.

#include <QString>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeView;
class QWidget;

namespace lantaro::ui {

class BalloonTip;
class TabControl;

// A control's design name (its objectName; a command's caption) with the class of its object.
template <class T>
struct ControlName {
  using Type = T;
  const char* utf8;
  QString text() const { return QString::fromUtf8(utf8); }
  operator QString() const { return text(); }  // NOLINT(google-explicit-constructor): a name
};

// The names are spelled as the typed structs' fields they fill (Qt's camelBack), not as constants.
// NOLINTBEGIN(readability-identifier-naming)

// Between two groups of a context menu.
inline constexpr ControlName<QAction> menuSeparator{"-"};

namespace main_controls {
// Corpus tree and toolbar.
inline constexpr ControlName<QTreeView> corpusTree{"树型框1"};
inline constexpr ControlName<QAbstractButton> refreshButton{"超级按钮_刷新文献"};
inline constexpr ControlName<QAbstractButton> addCorpusButton{"超级按钮_加入语料"};
inline constexpr ControlName<QAbstractButton> exportTxtButton{"超级按钮_提取到TXT"};
inline constexpr ControlName<QAbstractButton> exportExcelButton{"超级按钮_提取到EXCEL"};
inline constexpr ControlName<QAbstractButton> helpButton{"超级按钮_操作帮助"};
inline constexpr ControlName<QAbstractButton> programInfoButton{"超级按钮_程序信息"};
inline constexpr ControlName<QAbstractButton> sponsorButton{"超级按钮_赞助支持"};
inline constexpr ControlName<QAbstractButton> moreInfoButton{"超级按钮_更多信息"};
inline constexpr ControlName<QAbstractButton> analysisButton{"超级按钮_统计分析"};
// Search bar.
inline constexpr ControlName<QLineEdit> keywordBox{"编辑框_关键词"};
inline constexpr ControlName<QComboBox> modeBox{"组合框_组合模式"};
inline constexpr ControlName<QComboBox> foldBox{"组合框_通查"};
inline constexpr ControlName<QCheckBox> patternBox{"选择框_正则"};
inline constexpr ControlName<QLineEdit> countBox{"编辑框_字数"};
inline constexpr ControlName<QLineEdit> leftCountBox{"编辑框_左字数"};
inline constexpr ControlName<QLineEdit> rightCountBox{"编辑框_右字数"};
inline constexpr ControlName<QPushButton> searchButton{"按钮_搜索"};
inline constexpr ControlName<QProgressBar> progressBar{"进度条1"};
inline constexpr ControlName<BalloonTip> keywordHint{"气球提示框1"};
inline constexpr ControlName<QLineEdit> threadInfoBox{"编辑框_线程执行信息"};
// Results and the full-text view.
inline constexpr ControlName<TabControl> tabs{"高级选择夹1"};
inline constexpr ControlName<QListView> resultList{"列表框1"};
inline constexpr ControlName<QTableView> hitGrid{"高级表格1"};
inline constexpr ControlName<QLabel> statusLine{"透明标签_执行结果"};
inline constexpr ControlName<QLabel> hitLine{"透明标签1"};
inline constexpr ControlName<QPlainTextEdit> fullText{"超级编辑框1"};
inline constexpr ControlName<QPushButton> nextHitButton{"按钮1"};
inline constexpr ControlName<QPlainTextEdit> bottomPanel{"超级编辑框2"};
inline constexpr ControlName<QPlainTextEdit> placeholderBox{"超级编辑框3"};  // never shown
// The result list's context menu: the orders, in the order of ResultOrder.
inline constexpr ControlName<QAction> byDocumentOrder{"按出处顺序"};
inline constexpr ControlName<QAction> byLeftContext{"按左侧排序"};
inline constexpr ControlName<QAction> byRightContext{"按右侧排序"};
// Added to it by the retrieval controller: copying the selected items.
inline constexpr ControlName<QAction> copyItems{"复制"};
inline constexpr ControlName<QAction> copyItemsAsTable{"复制为表格"};
// The corpus tree's context menu, made by the corpus controller.
inline constexpr ControlName<QAction> tickAll{"全部选中"};
inline constexpr ControlName<QAction> untickAll{"全部取消"};
// Then, under a heading, how characters compare, in the order of Collation.
inline constexpr ControlName<QAction> collationHeading{"排序方式："};
inline constexpr ControlName<QAction> byCodePoint{"编码"};
inline constexpr ControlName<QAction> byPinyin{"拼音"};
inline constexpr ControlName<QAction> byStrokes{"笔画"};
// Sentence-extraction panel.
inline constexpr ControlName<QWidget> extractionPanel{"外形框1"};
inline constexpr ControlName<QAbstractButton> extractionButton{"超级按钮_句子提取"};
inline constexpr ControlName<QAbstractButton> closeExtractionPanelButton{
    "按钮_关闭语句提取按钮面板"};
inline constexpr ControlName<QAbstractButton> dialogueButton{"超级按钮_提取对话句"};
inline constexpr ControlName<QAbstractButton> narrativeButton{"超级按钮_提取叙述句"};
inline constexpr ControlName<QAbstractButton> allSentencesButton{"超级按钮_提取全部句"};
inline constexpr ControlName<QAbstractButton> threadedAllSentencesButton{
    "超级按钮_多线程提取全部句"};
inline constexpr ControlName<QCheckBox> cornerQuotesBox{"选择框_直角引号"};
}  // namespace main_controls

namespace add_corpus_controls {
inline constexpr ControlName<QLineEdit> fileBox{"编辑框_语料文件"};
inline constexpr ControlName<QLineEdit> nameBox{"编辑框_显示名称"};
inline constexpr ControlName<QLineEdit> targetBox{"编辑框_目标位置"};
inline constexpr ControlName<QComboBox> directoryKindBox{"组合框_目录类型"};
inline constexpr ControlName<QLineEdit> directoryNameBox{"编辑框_新目录名称"};
inline constexpr ControlName<QTreeView> locationTree{"树型框1"};
inline constexpr ControlName<QAbstractButton> chooseFileButton{"按钮_选择语料"};
inline constexpr ControlName<QAbstractButton> importButton{"按钮_确定"};
inline constexpr ControlName<QAbstractButton> createDirectoryButton{"按钮_创建新目录"};
}  // namespace add_corpus_controls

namespace text_export_controls {
inline constexpr ControlName<QPlainTextEdit> textBox{"编辑框1"};
inline constexpr ControlName<QAction> saveCommand{"保存"};
}  // namespace text_export_controls

namespace context_controls {
inline constexpr ControlName<QPlainTextEdit> passageBox{"超级编辑框1"};
}

namespace help_controls {
inline constexpr ControlName<QPlainTextEdit> helpBox{"编辑框1"};
}

namespace progress_controls {
inline constexpr ControlName<QProgressBar> upperBar{"进度条1"};
inline constexpr ControlName<QProgressBar> lowerBar{"进度条2"};
}  // namespace progress_controls

namespace analysis_controls {
inline constexpr ControlName<TabControl> tabs{"选项卡_统计分析"};
inline constexpr ControlName<QLineEdit> frequencyLengthBox{"编辑框_频率长度"};
inline constexpr ControlName<QLineEdit> frequencyMinimumBox{"编辑框_频率最低"};
inline constexpr ControlName<QComboBox> frequencyFoldBox{"组合框_频率通查"};
inline constexpr ControlName<QPushButton> frequencyButton{"按钮_频率统计"};
inline constexpr ControlName<QLabel> frequencySummary{"标签_频率概况"};
inline constexpr ControlName<QTableView> frequencyTable{"表格_字词频率"};
inline constexpr ControlName<QLineEdit> collocateLengthBox{"编辑框_搭配长度"};
inline constexpr ControlName<QLineEdit> collocateMinimumBox{"编辑框_搭配最低"};
inline constexpr ControlName<QPushButton> collocateButton{"按钮_搭配统计"};
inline constexpr ControlName<QLabel> collocateSummary{"标签_搭配概况"};
inline constexpr ControlName<QTableView> collocateTable{"表格_搭配词"};
inline constexpr ControlName<QComboBox> clusterSideBox{"组合框_词簇位置"};
inline constexpr ControlName<QLineEdit> clusterLengthBox{"编辑框_词簇长度"};
inline constexpr ControlName<QPushButton> clusterButton{"按钮_词簇统计"};
inline constexpr ControlName<QLabel> clusterSummary{"标签_词簇概况"};
inline constexpr ControlName<QTableView> clusterTable{"表格_词簇"};
inline constexpr ControlName<QPushButton> dispersionButton{"按钮_分布统计"};
inline constexpr ControlName<QPushButton> savePlotButton{"按钮_保存图片"};
inline constexpr ControlName<QLabel> dispersionSummary{"标签_分布概况"};
inline constexpr ControlName<QTableView> dispersionTable{"表格_分布图"};
inline constexpr ControlName<QProgressBar> progressBar{"进度条_统计"};
inline constexpr ControlName<QPushButton> stopButton{"按钮_停止"};
inline constexpr ControlName<QPushButton> exportTxtButton{"按钮_导出TXT"};
inline constexpr ControlName<QPushButton> exportWorkbookButton{"按钮_导出表格"};
inline constexpr ControlName<QPushButton> allResultsButton{"按钮_全部结果"};
}  // namespace analysis_controls

// NOLINTEND(readability-identifier-naming)

}  // namespace lantaro::ui
