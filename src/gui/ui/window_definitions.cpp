/*
 * Builds the definition of every window as plain data and hands it out by id. Each window function
 * fills a WindowDefinition with its frame, caption buttons, sizes and an ordered list of controls.
 * Each control comes from a chained C expression: a constructor sets the kind, name and geometry,
 * rvalue-only modifiers set the other fields, and a move conversion yields the ControlDefinition.
 * window_definition builds all nine windows once, on its first call, and indexes them by WindowId.
 * The array order must therefore match the enum order.
 */
#include "gui/ui/window_definitions.h"

#include <array>
#include <string_view>

#include "engine/retrieval/search_request.h"
#include "gui/ui/control_names.h"
#include "gui/ui/qt_text.h"

namespace lantaro::ui {

// Only these four kinds count as non-visual; every other kind, including any kind added to the
// enum later, falls to the default and counts as visual, so a new non-visual kind must be listed
// here as well.
bool is_non_visual(ControlKind kind) {
  switch (kind) {
    case ControlKind::BalloonTip:
    case ControlKind::Timer:
    case ControlKind::FileDialog:
    case ControlKind::SpreadsheetObject: return true;
    default: return false;
  }
}

// Linear scan in declaration order with an exact QString comparison; with a duplicated name the
// first control wins. The returned pointer points into the controls vector, so it stays valid only
// while that vector is not resized. For the definitions from window_definition that vector is
// static and const.
const ControlDefinition* WindowDefinition::find(const QString& name) const {
  for (const ControlDefinition& control : controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

namespace {

// Every narrow literal in the tables below goes through here, so those literals are read as UTF-8.
QString u8(const char* text) { return QString::fromUtf8(text); }

// The search bar starts with the values a search form has when nothing is entered, which are
// also what lantaro-cli uses for options left out.
const SearchForm kSearchBarStart;

// Keeps the tables below readable: one line per control, modifiers chained.
class C {
 public:
  // Visual controls: the geometry is left, top, width and height relative to the parent, and
  // visible stays at its default of true.
  C(ControlKind kind, const char* name, int left, int top, int width, int height) {
    d_.kind = kind;
    d_.name = u8(name);
    d_.geometry = QRect(left, top, width, height);
  }
  // Non-visual units keep a default, null QRect and start invisible, as the header requires for
  // kinds that are never shown.
  C(ControlKind kind, const char* name) {  // non-visual
    d_.kind = kind;
    d_.name = u8(name);
    d_.visible = false;
  }
  // Typed names forward their utf8 text to the string constructors, so a typed name and a plain
  // literal give the same QString.
  template <class T>
  C(ControlKind kind, ControlName<T> name) : C(kind, name.utf8) {}
  template <class T>
  C(ControlKind kind, ControlName<T> name, int left, int top, int width, int height)
      : C(kind, name.utf8, left, top, width, height) {}
  // Every modifier is &&-qualified and returns std::move(*this), so it can only be chained on the
  // C temporary and each step hands the same object on. A page of 0 means the control is not on a
  // tab page; tab pages are counted from 1, so .in(tabs, 1) puts a control on the first tab.
  C&& in(const char* parent, int page = 0) && {
    d_.parent = u8(parent);
    d_.page = page;
    return std::move(*this);
  }
  template <class T>
  C&& in(ControlName<T> parent, int page = 0) && {
    return std::move(*this).in(parent.utf8, page);
  }
  // Narrow literals are converted through u8.
  C&& text(const char* value) && {
    d_.text = u8(value);
    return std::move(*this);
  }
  // UTF-16 constants, such as the search-form start values and the fold choices, are converted
  // through to_qstring.
  C&& text(std::u16string_view value) && {
    d_.text = to_qstring(value);
    return std::move(*this);
  }
  // Appends to the items already present, so two items calls add up rather than replace.
  C&& items(std::initializer_list<const char*> values) && {
    for (const char* value : values) d_.items << u8(value);
    return std::move(*this);
  }
  // Same append rule as the narrow overload, for UTF-16 texts.
  C&& items(std::initializer_list<std::u16string_view> values) && {
    for (std::u16string_view value : values) d_.items << to_qstring(value);
    return std::move(*this);
  }
  C&& hidden() && {
    d_.visible = false;
    return std::move(*this);
  }
  C&& tab() && {
    d_.tabStop = true;
    return std::move(*this);
  }
  // Replaces the whole font. Example: font("", 0, 24) gives an empty family (the default GUI
  // font), no point size and a character height of 24 pixels.
  C&& font(const char* family, int points, int pixels = 0, bool bold = false) && {
    d_.font = FontDefinition{u8(family), points, pixels, bold};
    return std::move(*this);
  }
  // A null argument leaves that colour invalid, which the header reads as automatic or the kind's
  // default. Example: color(nullptr, "#80E000") sets only the background; the strings are parsed
  // as #RRGGBB.
  C&& color(const char* text_rgb, const char* background_rgb = nullptr) && {
    if (text_rgb) d_.textColor = QColor(QLatin1String(text_rgb));
    if (background_rgb) d_.backgroundColor = QColor(QLatin1String(background_rgb));
    return std::move(*this);
  }
  C&& readOnly() && {
    d_.readOnly = true;
    return std::move(*this);
  }
  // Sets multiLine and always overwrites wordWrap. A wrap() placed before multiLine(false) is
  // therefore undone, and multiLine(false) gives a multi-line box without word wrap.
  C&& multiLine(bool wrap) && {
    d_.multiLine = true;
    d_.wordWrap = wrap;
    return std::move(*this);
  }
  // Sets only wordWrap and leaves multiLine alone; labels use it to break long captions.
  C&& wrap() && {
    d_.wordWrap = true;
    return std::move(*this);
  }
  C&& integerOnly() && {
    d_.integerOnly = true;
    return std::move(*this);
  }
  C&& noBorder() && {
    d_.noBorder = true;
    return std::move(*this);
  }
  C&& keepSelection() && {
    d_.keepSelectionVisible = true;
    return std::move(*this);
  }
  C&& hideSelection() && {
    d_.hideSelectionUnfocused = true;
    return std::move(*this);
  }
  C&& align(Qt::Alignment alignment) && {
    d_.alignment = alignment;
    return std::move(*this);
  }
  C&& hint(const char* value) && {
    d_.hint = u8(value);
    return std::move(*this);
  }
  C&& shortcut(const char* keys) && {
    d_.shortcut = u8(keys);
    return std::move(*this);
  }
  // The hint is overwritten only when one is passed, so an earlier .hint() survives a picture call
  // without one.
  C&& picture(const char* resource, int width, int height, const char* hint = nullptr) && {
    d_.picture = u8(resource);
    d_.pictureSize = QSize(width, height);
    if (hint) d_.hint = u8(hint);
    return std::move(*this);
  }
  // Sets no pictureSize: picture boxes fit the picture to themselves by the given PictureFit, and
  // framed adds the sunken-in-raised edge.
  C&& boxPicture(const char* resource, PictureFit fit, bool framed) && {
    d_.picture = u8(resource);
    d_.pictureFit = fit;
    d_.framed = framed;
    return std::move(*this);
  }
  // Stores the three values exactly as given, with no clamping of value into the range.
  C&& range(int minimum, int maximum, int value) && {
    d_.minimum = minimum;
    d_.maximum = maximum;
    d_.value = value;
    return std::move(*this);
  }
  // Giving a valid colour is what switches a list box to keyword-in-context drawing; without this
  // call hitHighlight stays invalid.
  C&& kwic(const char* hit_rgb) && {
    d_.hitHighlight = QColor(QLatin1String(hit_rgb));
    return std::move(*this);
  }
  // Stores each command's caption in the given order. The separator and any heading caption are
  // stored like choices; the menu-building code tells them apart.
  C&& contextMenu(std::initializer_list<ControlName<QAction>> commands) && {
    for (ControlName<QAction> command : commands) d_.contextMenu << command.text();
    return std::move(*this);
  }
  // Fractions of the parent's growth. Example: anchors(0, 0, 1, 0) keeps the top-left corner and
  // height and widens by the full width growth.
  C&& anchors(double left, double top, double right, double bottom) && {
    d_.anchors = Anchors{left, top, right, bottom};
    return std::move(*this);
  }
  // Moves d_ out, so each braced list of C temporaries becomes the window's vector of
  // ControlDefinition. Only an rvalue C converts, and it is left moved-from.
  operator ControlDefinition() && { return std::move(d_); }

 private:
  ControlDefinition d_;
};

using K = ControlKind;
// Centred on both axes; used by the wide sponsor caption.
constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

// Share of the work area's extra width that goes to the results group; the rest goes to the
// document list, which therefore moves right by this share.
constexpr double kResultsShare = 2.0 / 3.0;
// Share of the window's extra height that goes to the work area; the bottom panel takes the rest.
constexpr double kWorkAreaShare = 0.75;
// Share of the document list's extra height that goes to the corpus tree, the hit grid taking
// the rest: the tree has room to spare at the designed size, the grid only five rows, so a
// window shrunk to a small screen takes its height mostly from the tree.
constexpr double kCorpusTreeShare = 0.75;

// Only the main window anchors nested regions. Example: with the window 90 px wider and 120 px
// taller, the work area's bottom edge and the bottom panel's top edge both move down 90, so they
// stay flush, while the panel's bottom moves 120 and the panel grows 30. Inside the work area the
// results group widens by 60 and the document list moves right 60 and widens 30. The extraction
// panel, placed directly on the window with anchors r, 0, r, 0, also moves right 60 without
// resizing.
WindowDefinition main_window() {
  WindowDefinition w;
  w.id = WindowId::Main;
  w.objectName = "mainWindow";
  w.title = "Lantaro";
  w.outerSize = QSize(1153, 821);
  // The toolbar and the search bar keep their designed width; below this height the hit grid
  // and the bottom panel would lose their last readable lines.
  w.minimumSize = QSize(1153, 700);
  // Sizable with a minimum width equal to the designed width, so the window can grow wider but
  // never narrower than designed.
  w.frame = FrameKind::Sizable;
  w.captionButtons = kSystemMenu | kMinimize | kMaximize;

  // Short aliases keep the anchor arguments in the table on one line each.
  const double r = kResultsShare;
  const double v = kWorkAreaShare;
  const double t = kCorpusTreeShare;
  // Parents are listed before their children: the four regions come first, then their contents;
  // the tab control comes before the controls on its pages, and the extraction panel before its
  // buttons. The list box is on page 1 of the tab control and the full-text box and its next-hit
  // button on page 2. With t at 0.75, a document list 90 px taller gives the tree 67.5 px more and
  // the grid 22.5 px more. The hit line between them moves down 67.5 at a fixed height.
  w.controls = {
      // Regions placed on the window.
      C(K::GroupBox, "分组框1", 8, 4, 1136, 100).anchors(0, 0, 1, 0),
      C(K::GroupBox, "分组框2", 8, 103, 1136, 73).anchors(0, 0, 1, 0),
      C(K::GroupBox, "分组框3", 8, 183, 1136, 480).anchors(0, 0, 1, v),
      C(K::GroupBox, "分组框6", 8, 664, 1136, 128).anchors(0, v, 1, 1),

      // Toolbar.
      C(K::PictureButton, main_controls::addCorpusButton, 14, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("加入语料")
          .shortcut("Ctrl+I")
          .picture(":/art/toolbar/add_corpus.svg", 70, 50),
      C(K::PictureButton, main_controls::refreshButton, 130, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("刷新文献")
          .shortcut("F5")
          .picture(":/art/toolbar/refresh.svg", 70, 50),
      C(K::PictureButton, main_controls::exportExcelButton, 246, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("结果导出到EXCEL")
          .shortcut("Ctrl+Shift+E")
          .picture(":/art/toolbar/export_excel.svg", 70, 50),
      C(K::PictureButton, main_controls::exportTxtButton, 362, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("结果导出到TXT")
          .shortcut("Ctrl+Shift+T")
          .picture(":/art/toolbar/export_txt.svg", 70, 50),
      C(K::PictureButton, main_controls::extractionButton, 480, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("文献语句提取")
          .shortcut("Ctrl+Shift+D")
          .picture(":/art/toolbar/extraction.svg", 70, 50),
      C(K::PictureButton, main_controls::helpButton, 602, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("操作帮助")
          .shortcut("F1")
          .picture(":/art/toolbar/help.svg", 70, 50),
      C(K::PictureButton, main_controls::analysisButton, 718, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("统计分析")
          .shortcut("Ctrl+Shift+S")
          .picture(":/art/toolbar/analysis.svg", 70, 50),
      C(K::PictureButton, main_controls::sponsorButton, 823, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("赞助支持")
          .picture(":/art/toolbar/sponsor.svg", 70, 50),
      C(K::PictureButton, main_controls::programInfoButton, 936, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("程序信息")
          .picture(":/art/toolbar/program_info.svg", 70, 50),
      C(K::PictureButton, main_controls::moreInfoButton, 1041, 11, 80, 80)
          .in("分组框1")
          .tab()
          .text("更多信息")
          .picture(":/art/toolbar/more_info.svg", 70, 50),

      // Search bar.
      C(K::Label, "标签1", 8, 23, 40, 24).in("分组框2").text("关键词"),
      C(K::EditBox, main_controls::keywordBox, 64, 21, 400, 28).in("分组框2").tab(),
      C(K::BalloonTip, main_controls::keywordHint).in("分组框2"),
      C(K::PushButton, main_controls::searchButton, 472, 19, 56, 32)
          .in("分组框2")
          .tab()
          .text("检索"),
      C(K::Label, "标签5", 560, 35, 136, 24)
          .in("分组框2")
          .text("双关键词模式请设置此项")
          .color("#FF0000"),
      C(K::Label, "标签2", 620, 9, 48, 24).in("分组框2").text("显示字数"),
      C(K::Label, "标签3", 675, 13, 16, 15).in("分组框2").text("左"),
      C(K::EditBox, main_controls::leftCountBox, 696, 11, 43, 20)
          .in("分组框2")
          .tab()
          .text(kSearchBarStart.left_text)
          .integerOnly(),
      C(K::Label, "标签4", 747, 14, 16, 15).in("分组框2").text("右"),
      C(K::EditBox, main_controls::rightCountBox, 768, 11, 43, 20)
          .in("分组框2")
          .tab()
          .text(kSearchBarStart.right_text)
          .integerOnly(),
      C(K::ComboBox, main_controls::modeBox, 696, 35, 136, 20)
          .in("分组框2")
          .tab()
          .text(kSearchBarStart.mode_text)
          .items({kExactGapModeText, kWithinRangeModeText}),
      C(K::EditBox, main_controls::countBox, 837, 35, 27, 20)
          .in("分组框2")
          .tab()
          .text(kSearchBarStart.n_text),
      // Search options in the free space right of the display counts.
      C(K::ComboBox, main_controls::foldBox, 820, 10, 100, 22)
          .in("分组框2")
          .tab()
          .readOnly()
          .text(kFoldChoiceTexts[0])
          .items({kFoldChoiceTexts[0], kFoldChoiceTexts[1], kFoldChoiceTexts[2]})
          .hint("繁简通查：关键词的简体字、繁体字互相通查；异体通查：另加异体字"),
      C(K::CheckBox, main_controls::patternBox, 872, 35, 56, 20)
          .in("分组框2")
          .tab()
          .text("正则")
          .hint("把关键词框中的内容作为一个正则表达式检索"),
      C(K::EditBox, main_controls::threadInfoBox, 936, 24, 184, 24)
          .in("分组框2")
          .tab()
          .noBorder()
          .color("#FF0000"),
      C(K::ProgressBar, main_controls::progressBar, 8, 59, 1120, 10)
          .in("分组框2")
          .hidden()
          .range(0, 100, 0)
          .anchors(0, 0, 1, 0),

      // Work area: results group and document-list group.
      C(K::GroupBox, "分组框4", 8, 16, 736, 448).in("分组框3").anchors(0, 0, r, 1),
      C(K::GroupBox, "分组框5", 752, 16, 360, 448)
          .in("分组框3")
          .text("文献列表")
          .anchors(r, 0, 1, 1),

      C(K::TabControl, main_controls::tabs, 8, 17, 720, 400)
          .in("分组框4")
          .items({"搜索提取语句", "单个文献全文"})
          .font("SimSun", 9, 12)
          .anchors(0, 0, 1, 1),
      C(K::ListBox, main_controls::resultList, 8, 32, 704, 352)
          .in(main_controls::tabs, 1)
          .tab()
          .kwic("#FFE066")
          .contextMenu({main_controls::byDocumentOrder, main_controls::byLeftContext,
                        main_controls::byRightContext, menuSeparator,
                        main_controls::collationHeading, main_controls::byCodePoint,
                        main_controls::byPinyin, main_controls::byStrokes})
          .anchors(0, 0, 1, 1),
      C(K::RichEditBox, main_controls::placeholderBox, 32, 240, 136, 120)
          .in(main_controls::tabs, 1)
          .hidden()
          .tab()
          .text("你好w")
          .multiLine(true)
          .font("宋体", 9),
      C(K::RichEditBox, main_controls::fullText, 8, 32, 704, 368)
          .in(main_controls::tabs, 2)
          .tab()
          .readOnly()
          .multiLine(true)
          .keepSelection()
          .font("宋体", 9)
          .anchors(0, 0, 1, 1),
      C(K::PushButton, main_controls::nextHitButton, 592, 0, 88, 20)
          .in(main_controls::tabs, 2)
          .tab()
          .text("下一条")
          .anchors(1, 0, 1, 0),
      C(K::TransparentLabel, main_controls::statusLine, 40, 423, 640, 18)
          .in("分组框4")
          .text("结果状态")
          .color("#FF00FF")
          .anchors(0, 1, 1, 1),

      C(K::TreeBox, main_controls::corpusTree, 8, 24, 344, 265)
          .in("分组框5")
          .tab()
          .items({"项目1", "\t子项目1", "\t子项目2"})
          .keepSelection()
          .anchors(0, 0, 1, t),
      C(K::TransparentLabel, main_controls::hitLine, 8, 289, 344, 24)
          .in("分组框5")
          .color("#FF00FF")
          .anchors(0, t, 1, t),
      C(K::Grid, main_controls::hitGrid, 8, 313, 344, 128).in("分组框5").tab().anchors(0, t, 1, 1),
      C(K::Timer, "时钟1").in("分组框5"),
      C(K::SpreadsheetObject, "Excel程序1").in("分组框5"),
      C(K::SpreadsheetObject, "Excel工作簿1").in("分组框5"),

      // Bottom text panel.
      C(K::RichEditBox, main_controls::bottomPanel, 8, 16, 1120, 96)
          .in("分组框6")
          .tab()
          .readOnly()
          .multiLine(true)
          .hideSelection()
          .font("宋体", 9)
          .anchors(0, 0, 1, 1),

      // Extraction panel: wide enough for all four picture buttons in one row, with a row below
      // for the choice of quotation marks; it moves with the document list it covers.
      C(K::ShapeBox, main_controls::extractionPanel, 740, 208, 394, 120)
          .hidden()
          .anchors(r, 0, r, 0),
      C(K::PictureButton, main_controls::dialogueButton, 10, 8, 80, 80)
          .in(main_controls::extractionPanel)
          .tab()
          .text("提取对话句")
          .picture(":/art/panel/dialogue.svg", 50, 50, "提取中文双引号及其中的内容"),
      C(K::PictureButton, main_controls::narrativeButton, 104, 8, 80, 80)
          .in(main_controls::extractionPanel)
          .tab()
          .text("提取叙述句")
          .picture(":/art/panel/narrative.svg", 50, 50, "提取文献中的叙述部分语句"),
      C(K::PictureButton, main_controls::allSentencesButton, 200, 8, 80, 80)
          .in(main_controls::extractionPanel)
          .tab()
          .text("取所有语句")
          .picture(":/art/panel/all_sentences.svg", 50, 50,
                   "以单线程方式提取全部语句，不分叙述和对话，适合小型文献"),
      C(K::PictureButton, main_controls::threadedAllSentencesButton, 296, 8, 80, 80)
          .in(main_controls::extractionPanel)
          .hidden()
          .tab()
          .text("多线程取语句")
          .picture(":/art/panel/multi_threaded.svg", 50, 50,
                   "以多线程方式提取全部语句，不分叙述和对话，适合大型文献"),
      C(K::CheckBox, main_controls::cornerQuotesBox, 14, 94, 200, 20)
          .in(main_controls::extractionPanel)
          .tab()
          .text("「」也算对话")
          .hint("古籍繁体排印多用「」标引说话：勾选后「」及其中的内容也作为对话提取"),
      C(K::PushButton, main_controls::closeExtractionPanelButton, 377, 1, 16, 16)
          .in(main_controls::extractionPanel)
          .tab()
          .text("X"),
  };
  // Returned by value; window_definition stores the result once in its static array.
  return w;
}

// A fixed window with no maximize button and no anchors, so every control keeps its designed
// geometry. All controls sit directly in the client area and the file dialog is a non-visual
// entry.
WindowDefinition add_corpus_window() {
  WindowDefinition w;
  w.id = WindowId::AddCorpus;
  w.objectName = "addCorpusWindow";
  w.title = u8("加入语料");
  w.outerSize = QSize(596, 398);
  w.frame = FrameKind::Fixed;
  w.captionButtons = kSystemMenu | kMinimize;
  w.controls = {
      C(K::Label, "标签1", 15, 12, 48, 24).text("语料文件"),
      C(K::EditBox, add_corpus_controls::fileBox, 71, 12, 448, 24)
          .tab()
          .readOnly()
          .color("#000000", "#FFFFFF"),
      C(K::PushButton, add_corpus_controls::chooseFileButton, 522, 12, 56, 24)
          .tab()
          .text("选择语料"),
      C(K::FileDialog, "通用对话框1"),
      C(K::Label, "标签3", 13, 43, 48, 24).text("显示名称"),
      C(K::EditBox, add_corpus_controls::nameBox, 72, 43, 504, 24)
          .tab()
          .color("#000000", "#FFFFFF"),
      C(K::Label, "标签2", 11, 77, 205, 24).text("在下方树形框中选择语料存放目标位置"),
      C(K::EditBox, add_corpus_controls::targetBox, 224, 78, 352, 24)
          .tab()
          .readOnly()
          .color("#000000", "#FFFFFF"),
      C(K::Label, "标签4", 13, 107, 67, 24).text("创建新目录"),
      C(K::ComboBox, add_corpus_controls::directoryKindBox, 80, 111, 80, 20)
          .tab()
          .text("顶级目录")
          .items({"顶级目录", "子目录"}),
      C(K::EditBox, add_corpus_controls::directoryNameBox, 166, 109, 362, 24)
          .tab()
          .color("#000000", "#FFFFFF"),
      C(K::PushButton, add_corpus_controls::createDirectoryButton, 530, 110, 48, 24)
          .tab()
          .text("创建"),
      C(K::TreeBox, add_corpus_controls::locationTree, 16, 139, 560, 173).tab().keepSelection(),
      C(K::PushButton, add_corpus_controls::importButton, 256, 323, 72, 32).tab().text("确定"),
  };
  return w;
}

// Fixed window whose text box is multi-line without word wrap (multiLine(false)). The menu order
// matters: the level-1 save command belongs to the level-0 entry before it.
WindowDefinition text_export_window() {
  WindowDefinition w;
  w.id = WindowId::TextExport;
  w.objectName = "textExportWindow";
  w.title = u8("提取到TXT");
  w.outerSize = QSize(844, 563);
  w.frame = FrameKind::Fixed;
  w.captionButtons = kSystemMenu | kMinimize;
  w.menu = {{0, u8("文件")}, {1, text_export_controls::saveCommand}};
  w.controls = {
      C(K::EditBox, text_export_controls::textBox, 7, 2, 824, 504)
          .tab()
          .multiLine(false)
          .hideSelection()
          .color("#000000", "#FFFFFF"),
      C(K::FileDialog, "通用对话框1"),
  };
  return w;
}

// Sizable with a small minimum; the single passage box is anchored to all four edges, so it takes
// all of the window's growth in both directions.
WindowDefinition context_window() {
  WindowDefinition w;
  w.id = WindowId::Context;
  w.objectName = "contextWindow";
  w.title = u8("查看上下文");
  w.outerSize = QSize(864, 659);
  w.minimumSize = QSize(320, 240);
  w.frame = FrameKind::Sizable;
  w.captionButtons = kSystemMenu | kMinimize | kMaximize;
  w.controls = {
      C(K::RichEditBox, context_controls::passageBox, 16, 16, 832, 600)
          .tab()
          .multiLine(true)
          .readOnly()  // a viewer: selectable and copyable, never edited
          .hideSelection()
          .font("宋体", 9)
          .anchors(0, 0, 1, 1),
  };
  return w;
}

// Fixed frame but with a maximize button, which the header says can still maximize the window; the
// full anchors let the help box fill the maximized window.
WindowDefinition help_window() {
  WindowDefinition w;
  w.id = WindowId::Help;
  w.objectName = "helpWindow";
  w.title = u8("帮助");
  w.outerSize = QSize(587, 607);
  w.frame = FrameKind::Fixed;
  w.captionButtons = kSystemMenu | kMinimize | kMaximize;
  w.controls = {
      C(K::EditBox, help_controls::helpBox, 8, 8, 568, 560)
          .tab()
          .multiLine(true)
          .readOnly()  // a viewer: selectable and copyable, never edited
          .color("#000000", "#FFFFFF")
          .anchors(0, 0, 1, 1),
  };
  return w;
}

// Fixed and unanchored; the first edit box's "\r\n" pairs separate its lines, as the header
// defines for multi-line boxes.
WindowDefinition program_info_window() {
  WindowDefinition w;
  w.id = WindowId::ProgramInfo;
  w.objectName = "programInfoWindow";
  w.title = u8("程序信息");
  w.outerSize = QSize(280, 215);
  w.frame = FrameKind::Fixed;
  w.captionButtons = kSystemMenu | kMinimize;
  w.controls = {
      C(K::PictureBox, "图片框1", 8, 11, 88, 104)
          .boxPicture(":/art/program_info.svg", PictureFit::Centre, false),
      C(K::EditBox, "编辑框1", 98, 8, 168, 104)
          .tab()
          .multiLine(true)
          .readOnly()
          .noBorder()
          .color("#000000")
          .text("\r\n程序名称：Lantaro\r\n版本号：V1.0\r\n软件作者：Lantaro 开发组\r\n\r\n"
                "联系电话：暂无\r\n联系QQ：暂无"),
      C(K::EditBox, "编辑框2", 16, 120, 248, 64)
          .tab()
          .multiLine(true)
          .noBorder()
          .color("#000000")
          .text("Lantaro 由一个小型开发组编写，组员平日研读古籍，也整理现代汉语语料。")};
  return w;
}

// No frame, no caption buttons and an empty title, so the window is only its client area on its
// own background colour. Its two progress bars start at value 0 of the range 0 to 100.
WindowDefinition progress_window() {
  WindowDefinition w;
  w.id = WindowId::Progress;
  w.objectName = "progressWindow";
  w.title = QString();
  w.outerSize = QSize(562, 117);
  w.frame = FrameKind::None;
  w.captionButtons = 0;
  w.background = QColor(QLatin1String("#008000"));
  w.controls = {
      C(K::TransparentLabel, "透明标签1", 32, 10, 512, 38)
          .text("正在努力导出数据，请稍候哈....")
          .color("#FF00FF")
          .font("", 0, 24),
      C(K::ProgressBar, progress_controls::upperBar, 16, 64, 536, 16).range(0, 100, 0),
      C(K::ProgressBar, progress_controls::lowerBar, 16, 88, 536, 16).range(0, 100, 0),
  };
  return w;
}

// Two columns of caption and picture. The 8-px-wide label that has only a background colour fills
// the gap between the left picture box (ending at x 368) and the right one (starting at 389), from
// x 376 to 384.
WindowDefinition sponsor_window() {
  WindowDefinition w;
  w.id = WindowId::Sponsor;
  w.objectName = "sponsorWindow";
  w.title = u8("赞助支持");
  w.outerSize = QSize(763, 561);
  w.frame = FrameKind::Fixed;
  w.captionButtons = kSystemMenu | kMinimize;
  w.controls = {
      C(K::Label, "标签1", 8, 8, 736, 24)
          .text("本软件应用完全免费，您的赞助将促进软件的完善，谢谢您！")
          .color("#000000"),
      C(K::TransparentLabel, "透明标签1", 8, 40, 744, 56)
          .text("感谢您对Lantaro的支持！赞助金额不限，多少都是心意。"
                "付款时请在备注中写上“Lantaro”，让我们知道这份支持来自本软件的用户。")
          .color("#C06000")
          .font("", 0, 21, true)
          .align(kCentred)
          .wrap(),
      C(K::Label, "标签2", 12, 112, 332, 48)
          .text("1.可用手机支付应用扫描以下图片付款，或转账到本软件维护者公布的账户")
          .color("#0000FF")
          .wrap(),
      C(K::Label, "标签3", 413, 112, 323, 48)
          .text("2.手机微信直接扫描以下二维码进入微信付款界面")
          .color("#0000FF")
          .wrap(),
      C(K::Label, "标签4", 376, 104, 8, 424).color(nullptr, "#80E000"),
      C(K::PictureBox, "图片框1", 8, 168, 360, 360)
          .boxPicture(":/art/sponsor_left.svg", PictureFit::Stretch, true),
      C(K::PictureBox, "图片框2", 389, 168, 360, 360)
          .boxPicture(":/art/sponsor_right.svg", PictureFit::Stretch, true),
  };
  return w;
}

// Frequency lists, collocates, clusters and the dispersion plot: a tab each with its parameters,
// its 统计 button and its table; progress, stopping and the exports below, for the tab shown.
WindowDefinition analysis_window() {
  namespace a = analysis_controls;
  // The four tabs' controls sit on pages 1 to 4 of one tab control, and the bottom row sits
  // directly on the window. Modifier order only matters where two modifiers write the same field,
  // which is why .wrap() can come before .in(). Example: with the window 100 px wider, the
  // progress bar's right edge moves from 488 to 588 and the stop button's left edge from 496 to
  // 596, so the 8-px gap is kept. The bottom-row buttons keep their size and move right and down
  // with the window.
  WindowDefinition w;
  w.id = WindowId::Analysis;
  w.objectName = "analysisWindow";
  w.title = u8("统计分析");
  w.outerSize = QSize(960, 680);
  w.minimumSize = QSize(720, 480);
  w.frame = FrameKind::Sizable;
  w.captionButtons = kSystemMenu | kMinimize | kMaximize;
  w.controls = {
      C(K::TabControl, a::tabs, 8, 8, 928, 592)
          .items({"字词频率", "搭配词", "词簇", "分布图"})
          .anchors(0, 0, 1, 1),

      C(K::Label, "标签_频率长度", 8, 36, 36, 20).in(a::tabs, 1).text("长度"),
      C(K::EditBox, a::frequencyLengthBox, 44, 34, 36, 22)
          .in(a::tabs, 1)
          .tab()
          .text("1")
          .integerOnly(),
      C(K::Label, "标签_频率最低", 92, 36, 60, 20).in(a::tabs, 1).text("最低频次"),
      C(K::EditBox, a::frequencyMinimumBox, 152, 34, 56, 22)
          .in(a::tabs, 1)
          .tab()
          .text("1")
          .integerOnly(),
      C(K::ComboBox, a::frequencyFoldBox, 220, 34, 92, 22)
          .in(a::tabs, 1)
          .tab()
          .readOnly()
          .text(kFoldChoiceTexts[0])
          .items({kFoldChoiceTexts[0], kFoldChoiceTexts[1], kFoldChoiceTexts[2]})
          .hint("繁简通查、异体通查：同一个词的简体、繁体或异体写法合为一行"),
      C(K::PushButton, a::frequencyButton, 324, 32, 72, 26).in(a::tabs, 1).tab().text("统计"),
      C(K::Label, a::frequencySummary, 408, 28, 504, 34).wrap().in(a::tabs, 1).anchors(0, 0, 1, 0),
      C(K::Grid, a::frequencyTable, 8, 64, 912, 520).in(a::tabs, 1).tab().anchors(0, 0, 1, 1),

      C(K::Label, "标签_搭配长度", 8, 36, 36, 20).in(a::tabs, 2).text("长度"),
      C(K::EditBox, a::collocateLengthBox, 44, 34, 36, 22)
          .in(a::tabs, 2)
          .tab()
          .text("1")
          .integerOnly(),
      C(K::Label, "标签_搭配最低", 92, 36, 60, 20).in(a::tabs, 2).text("最低共现"),
      C(K::EditBox, a::collocateMinimumBox, 152, 34, 56, 22)
          .in(a::tabs, 2)
          .tab()
          .text("1")
          .integerOnly(),
      C(K::PushButton, a::collocateButton, 220, 32, 72, 26).in(a::tabs, 2).tab().text("统计"),
      C(K::Label, a::collocateSummary, 304, 28, 608, 34).wrap().in(a::tabs, 2).anchors(0, 0, 1, 0),
      C(K::Grid, a::collocateTable, 8, 64, 912, 520).in(a::tabs, 2).tab().anchors(0, 0, 1, 1),

      C(K::Label, "标签_词簇位置", 8, 36, 36, 20).in(a::tabs, 3).text("位置"),
      C(K::ComboBox, a::clusterSideBox, 44, 34, 80, 22)
          .in(a::tabs, 3)
          .tab()
          .text("右侧")
          .items({"右侧", "左侧", "命中本身"}),
      C(K::Label, "标签_词簇长度", 136, 36, 36, 20).in(a::tabs, 3).text("长度"),
      C(K::EditBox, a::clusterLengthBox, 172, 34, 36, 22)
          .in(a::tabs, 3)
          .tab()
          .text("2")
          .integerOnly(),
      C(K::PushButton, a::clusterButton, 220, 32, 72, 26).in(a::tabs, 3).tab().text("统计"),
      C(K::Label, a::clusterSummary, 304, 28, 608, 34).wrap().in(a::tabs, 3).anchors(0, 0, 1, 0),
      C(K::Grid, a::clusterTable, 8, 64, 912, 520).in(a::tabs, 3).tab().anchors(0, 0, 1, 1),

      C(K::PushButton, a::dispersionButton, 8, 32, 72, 26).in(a::tabs, 4).tab().text("统计"),
      C(K::PushButton, a::savePlotButton, 88, 32, 104, 26)
          .in(a::tabs, 4)
          .tab()
          .text("保存为PNG图片"),
      C(K::Label, a::dispersionSummary, 204, 28, 708, 34).wrap().in(a::tabs, 4).anchors(0, 0, 1, 0),
      C(K::Grid, a::dispersionTable, 8, 64, 912, 520).in(a::tabs, 4).tab().anchors(0, 0, 1, 1),

      C(K::ProgressBar, a::progressBar, 8, 612, 480, 18).range(0, 100, 0).anchors(0, 1, 1, 1),
      C(K::PushButton, a::stopButton, 496, 608, 64, 26).tab().text("停止").anchors(1, 1, 1, 1),
      C(K::PushButton, a::exportTxtButton, 568, 608, 80, 26)
          .tab()
          .text("导出TXT")
          .anchors(1, 1, 1, 1),
      C(K::PushButton, a::exportWorkbookButton, 656, 608, 96, 26)
          .tab()
          .text("导出到EXCEL")
          .anchors(1, 1, 1, 1),
      C(K::PushButton, a::allResultsButton, 760, 608, 176, 26)
          .tab()
          .text("结果列表恢复全部检索结果")
          .anchors(1, 1, 1, 1),
  };
  return w;
}

}  // namespace

// The array is built on the first call only, and that initialisation is thread-safe under C++11;
// the returned reference stays valid for the whole run. The index is the enum's underlying value,
// so the initialiser order must follow WindowId's declaration order. The id must be one of the
// nine enumerators, because operator[] does no bounds check.
const WindowDefinition& window_definition(WindowId id) {
  // Nine entries, one for each enumerator listed in kAllWindows.
  static const std::array<WindowDefinition, 9> definitions = {
      main_window(),     add_corpus_window(), text_export_window(),
      context_window(),  help_window(),       program_info_window(),
      progress_window(), sponsor_window(),    analysis_window()};
  return definitions[static_cast<std::size_t>(id)];
}

}  // namespace lantaro::ui
