// The add-corpus window: location tree, the checks and messages of import and directory
// creation, and what reaches the disk and the corpus tree.

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include "gui/corpus/add_corpus_window.h"
#include "gui/corpus/corpus_controller.h"
#include "gui/corpus/corpus_tree_model.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"
#include "support/gui_library.h"

using lantaro::AddCorpusWindow;
using lantaro::CorpusController;
using lantaro::testing::GuiLibrary;
using lantaro::testing::read_bytes;
using lantaro::testing::snapshot;

// Qt Test fixture: init builds a fresh library, session, main window and add-corpus window before
// each private slot runs, and cleanup tears them down, so no slot sees another's files, ticks or
// prompts.
class AddCorpusWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<GuiLibrary> library;
  std::unique_ptr<lantaro::Session> session;  // outlives the window
  // The main window owns the widget tree; resetting it in cleanup destroys the add-corpus window,
  // so the raw pointers below are only valid between init and cleanup.
  std::unique_ptr<lantaro::ui::DesignedWindow> main;
  lantaro::ui::MainWindowControls controls;
  // Raw pointers filled in by init; nothing in this fixture deletes them.
  CorpusController* controller = nullptr;
  lantaro::ui::DesignedWindow* window = nullptr;
  AddCorpusWindow* add = nullptr;
  QString source;  // a file outside the library to import

  // Looks up a named control in the add-corpus window; the name's type parameter fixes the
  // returned widget type, so callers need no cast.
  template <class T>
  T* control(lantaro::ui::ControlName<T> name) const {
    return window->control(name);
  }
  void click(lantaro::ui::ControlName<QAbstractButton> name) { control(name)->click(); }
  QTreeView* locations() const { return control(lantaro::ui::add_corpus_controls::locationTree); }
  // The location item with this label path ("语料库", "语料库/蒙学", ...).
  QModelIndex location(const QString& labels) const {
    QModelIndex at;
    QAbstractItemModel* model = locations()->model();
    // Descends one level per '/'-separated label, starting from the invalid root index; for
    // "语料库/蒙学/深" it matches 语料库 among the top rows, then 蒙学 among its children, then 深.
    for (const QString& label : labels.split(QLatin1Char('/'))) {
      QModelIndex found;
      for (int r = 0; r < model->rowCount(at); ++r)
        if (model->index(r, 0, at).data().toString() == label) found = model->index(r, 0, at);
      // One unmatched label makes the whole path unresolved, so callers get an invalid index
      // rather than a partial match.
      if (!found.isValid()) return {};
      at = found;
    }
    return at;
  }
  void select(const QString& labels) {
    QModelIndex index = location(labels);
    // A failing QVERIFY2 returns from select only, so the calling slot goes on after the failure
    // is recorded.
    QVERIFY2(index.isValid(), qPrintable(labels));
    locations()->setCurrentIndex(index);
  }
  // Every label of the location tree in pre-order, indented by depth.
  QStringList locationOutline(const QModelIndex& parent = {}, int depth = 0) const {
    QStringList lines;
    QAbstractItemModel* model = locations()->model();
    for (int r = 0; r < model->rowCount(parent); ++r) {
      QModelIndex i = model->index(r, 0, parent);
      lines << QString(depth * 2, QLatin1Char(' ')) + i.data().toString();
      lines << locationOutline(i, depth + 1);
    }
    return lines;
  }
  // Flat list of every item label in the corpus controller's model, converted from UTF-16; it
  // shows presence and counts, not where an item sits.
  QStringList corpusTreeLabels() const {
    QStringList labels;
    for (const auto& item : controller->model()->tree().items())
      labels << QString::fromStdU16String(item.label);
    return labels;
  }

 private slots:
  void init() {
    library = std::make_unique<GuiLibrary>();
    source = QString::fromStdString(lantaro::path_to_utf8(library->folder.file(
        "incoming/大学章句.txt", std::string("\xB4\xF3\xD1\xA7\r\n\x00\xFF", 8))));
    // Drops any previous window before the session is replaced, keeping the rule that the session
    // outlives the window.
    main.reset();
    session = std::make_unique<lantaro::Session>(library->run);
    main.reset(lantaro::ui::build_window(lantaro::ui::WindowId::Main));
    controls = lantaro::ui::resolve_controls<lantaro::ui::MainWindowControls>(*main);
    controller = new CorpusController(main.get(), controls, *session);
    main->open();
    // The window is opened through the main window's button, as a user would, and only then
    // fetched from the controller.
    main->control(lantaro::ui::main_controls::addCorpusButton)->click();
    window = controller->addCorpusWindow();
    QVERIFY(window);
    // The AddCorpusWindow object inside the designed window; tests read its target and call
    // fillLocations on it directly.
    add = window->findChild<AddCorpusWindow*>();
    QVERIFY(add);
  }
  void cleanup() {
    main.reset();  // takes the add-corpus window with it
    // The library goes after the windows, which may still refer to its files.
    library.reset();
  }

  void opensOnceAndListsTheCorpusFolderAndItsDirectories() {
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("加入语料"));
    // A second click must reuse the open window; the count of visible top-level widgets holding an
    // AddCorpusWindow proves no duplicate was made.
    main->control(lantaro::ui::main_controls::addCorpusButton)->click();
    QCOMPARE(controller->addCorpusWindow(), window);
    int open_windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      open_windows += w->isVisible() && w->findChild<AddCorpusWindow*>() ? 1 : 0;
    QCOMPARE(open_windows, 1);

    // Only the root label and directories appear; documents in the corpus are not offered as
    // locations.
    QCOMPARE(locationOutline(), (QStringList{"语料库", "  经部", "  蒙学", "    深"}));
    QVERIFY(!add->target());
    QCOMPARE(control(lantaro::ui::add_corpus_controls::targetBox)->text(), QString());
    // Entering the tree with Tab makes an item current but chooses no location.
    window->activateWindow();
    locations()->setFocus(Qt::TabFocusReason);
    QVERIFY(!add->target());
    select("语料库");
    // Choosing the root gives an empty relative path, which differs from no target at all (an
    // empty optional).
    QCOMPARE(*add->target(), std::string());
    QCOMPARE(control(lantaro::ui::add_corpus_controls::targetBox)->text(),
             QStringLiteral("语料库"));
    select("语料库/蒙学/深");
    // The target is relative to the corpus folder, '/'-separated and without the root label, while
    // the box shows the full label path with native separators.
    QCOMPARE(*add->target(), std::string("蒙学/深"));
    QCOMPARE(control(lantaro::ui::add_corpus_controls::targetBox)->text(),
             QDir::toNativeSeparators(QStringLiteral("语料库/蒙学/深")));
    // Both boxes are filled only by the file dialog and the tree selection.
    QVERIFY(control(lantaro::ui::add_corpus_controls::fileBox)->isReadOnly());
    QVERIFY(control(lantaro::ui::add_corpus_controls::targetBox)->isReadOnly());
  }

  void importChecksComeInOrderWithOnlyTheFirstMessage() {
    auto before = snapshot(library->folder.path());
    lantaro::ui::PromptCapture prompts;
    click(lantaro::ui::add_corpus_controls::importButton);
    // With nothing chosen, only the first failing check's message is recorded, not one per missing
    // field.
    QCOMPARE(prompts.messages, QStringList{"请选择TXT格式的语料文件！"});

    // Queues the answer the next open-file dialog will return.
    prompts.openFiles.push_back(source);
    click(lantaro::ui::add_corpus_controls::chooseFileButton);
    QCOMPARE(control(lantaro::ui::add_corpus_controls::fileBox)->text(),
             QDir::toNativeSeparators(source));
    // The name is proposed from the file's base name without its extension.
    QCOMPARE(control(lantaro::ui::add_corpus_controls::nameBox)->text(),
             QStringLiteral("大学章句"));
    control(lantaro::ui::add_corpus_controls::nameBox)->clear();
    // The name check is reached once a file is chosen; after the name is set, the next click
    // reaches the location check.
    click(lantaro::ui::add_corpus_controls::importButton);
    control(lantaro::ui::add_corpus_controls::nameBox)->setText(QStringLiteral("大学"));
    click(lantaro::ui::add_corpus_controls::importButton);
    QCOMPARE(prompts.messages,
             (QStringList{"请选择TXT格式的语料文件！", "请输入要显示的语料文档名称！",
                          "请选择要将语料存放到的位置！"}));
    // A cancelled dialog changes nothing; a typed name is not replaced by the next file's.
    prompts.openFiles.push_back(std::nullopt);
    click(lantaro::ui::add_corpus_controls::chooseFileButton);
    QCOMPARE(control(lantaro::ui::add_corpus_controls::fileBox)->text(),
             QDir::toNativeSeparators(source));
    prompts.openFiles.push_back(source);
    click(lantaro::ui::add_corpus_controls::chooseFileButton);
    QCOMPARE(control(lantaro::ui::add_corpus_controls::nameBox)->text(), QStringLiteral("大学"));
    // No refusal or cancelled dialog wrote anything under the library folder.
    QCOMPARE(snapshot(library->folder.path()), before);
  }

  void importedDocumentAppearsInTheCorpusTreeAtOnceWithTheRightBytes() {
    lantaro::ui::PromptCapture prompts;
    // Ticks set before the import show whether rebuilding the corpus tree keeps them.
    for (const char* ticked : {"经部/论语", "序"})
      controller->model()->setTicked(*controller->model()->tree().find(ticked), true);
    prompts.openFiles.push_back(source);
    click(lantaro::ui::add_corpus_controls::chooseFileButton);
    select("语料库/蒙学/深");
    click(lantaro::ui::add_corpus_controls::importButton);
    QCOMPARE(prompts.messages, QStringList{"语料导入成功"});
    // Byte-for-byte against the eight source bytes; the explicit length in both strings keeps the
    // embedded zero byte that a constructor taking only a C string would stop at. The path is the
    // chosen directory plus the name box text plus .txt.
    QCOMPARE(read_bytes(library->corpus() / u8"蒙学" / u8"深" / u8"大学章句.txt"),
             std::string("\xB4\xF3\xD1\xA7\r\n\x00\xFF", 8));
    QVERIFY(corpusTreeLabels().contains(QStringLiteral("大学章句")));
    // A successful import leaves the window open for further imports.
    QVERIFY(window->isVisible());
    // Ticks survive the change; the new document comes unticked.
    const auto& tree = controller->model()->tree();
    QVERIFY(controller->model()->isTicked(*tree.find("经部/论语")));
    QVERIFY(controller->model()->isTicked(*tree.find("序")));
    QVERIFY(!controller->model()->isTicked(*tree.find("蒙学/深/大学章句")));
    QVERIFY(!controller->model()->isTicked(*tree.find("经部/孟子")));
    // The location tree was rebuilt and still points at the same directory.
    QCOMPARE(*add->target(), std::string("蒙学/深"));
    QCOMPARE(locations()->currentIndex(), location(QStringLiteral("语料库/蒙学/深")));
  }

  void existingDocumentIsReplacedOnlyWhenTheUserSaysYes() {
    lantaro::ui::PromptCapture prompts;
    prompts.openFiles.push_back(source);
    click(lantaro::ui::add_corpus_controls::chooseFileButton);
    control(lantaro::ui::add_corpus_controls::nameBox)->setText(QStringLiteral("论语"));
    select("语料库/经部");
    auto before = snapshot(library->folder.path());
    // Queued answer to the replace question: false declines it.
    prompts.answers = {false};
    click(lantaro::ui::add_corpus_controls::importButton);
    QCOMPARE(prompts.questions,
             QStringList{QString::fromStdString(lantaro::replace_document_question("论语"))});
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(snapshot(library->folder.path()), before);

    prompts.answers = {true};
    click(lantaro::ui::add_corpus_controls::importButton);
    // The second attempt asks again; only this yes copies the source bytes over 论语.txt.
    QCOMPARE(prompts.questions.size(), 2);
    QCOMPARE(prompts.messages, QStringList{"语料导入成功"});
    QCOMPARE(read_bytes(library->corpus() / u8"经部" / u8"论语.txt"),
             read_bytes(std::filesystem::path(source.toStdU16String())));
  }

  void namesThatWouldLeaveTheLibraryWriteNothing() {
    lantaro::ui::PromptCapture prompts;
    prompts.openFiles.push_back(source);
    click(lantaro::ui::add_corpus_controls::chooseFileButton);
    select("语料库/经部");
    auto before = snapshot(library->folder.path());
    // Parent-escaping paths, a bare "..", both separator kinds and a whitespace-only name, each
    // tried as a document name and as a directory name.
    for (const char* name : {"../../逃", "..", "a/b", "a\\b", "  "}) {
      control(lantaro::ui::add_corpus_controls::nameBox)->setText(QString::fromUtf8(name));
      click(lantaro::ui::add_corpus_controls::importButton);
      control(lantaro::ui::add_corpus_controls::directoryNameBox)->setText(QString::fromUtf8(name));
      click(lantaro::ui::add_corpus_controls::createDirectoryButton);
    }
    // Each refusal says what a name must be.
    QCOMPARE(prompts.messages.count(lantaro::ui::text_of(lantaro::Message::NameNotUsable)), 10);
    QCOMPARE(snapshot(library->folder.path()), before);
  }

  void directoryCreationOfBothKindsAndItsMessages() {
    lantaro::ui::PromptCapture prompts;
    auto* kind = control(lantaro::ui::add_corpus_controls::directoryKindBox);
    // The kind box starts on the top-level choice.
    QCOMPARE(kind->currentText(), QStringLiteral("顶级目录"));
    click(lantaro::ui::add_corpus_controls::createDirectoryButton);
    kind->setCurrentIndex(1);  // 子目录
    // With an empty name both kinds stop at the name check, before any selection is looked at.
    click(lantaro::ui::add_corpus_controls::createDirectoryButton);
    control(lantaro::ui::add_corpus_controls::directoryNameBox)->setText(QStringLiteral("注疏"));
    click(lantaro::ui::add_corpus_controls::createDirectoryButton);  // no directory selected
    QCOMPARE(prompts.messages, (QStringList{"请输入新目录名称！", "请输入新目录名称！",
                                            "请先选择新子目录所属的上级目录！"}));
    QVERIFY(!std::filesystem::exists(library->corpus() / u8"注疏"));

    prompts.messages.clear();
    select("语料库/经部");
    click(lantaro::ui::add_corpus_controls::createDirectoryButton);
    QVERIFY(std::filesystem::is_directory(library->corpus() / u8"经部" / u8"注疏"));
    // Creating the same subdirectory again fails because it already exists.
    click(lantaro::ui::add_corpus_controls::createDirectoryButton);  // exists now
    // Switches the kind back by setting the combo box's text rather than its index.
    kind->setEditText(QStringLiteral("顶级目录"));
    click(lantaro::ui::add_corpus_controls::
              createDirectoryButton);  // top level: no selection needed, the selection is ignored
    QCOMPARE(prompts.messages,
             (QStringList{"新目录创建成功！", "新目录创建失败！", "新目录创建成功！"}));
    QVERIFY(std::filesystem::is_directory(library->corpus() / u8"注疏"));
    // Both new directories show after the location tree is rebuilt, each under its own parent.
    QCOMPARE(locationOutline(),
             (QStringList{"语料库", "  注疏", "  经部", "    注疏", "  蒙学", "    深"}));
    // The corpus tree also gets both directories, counted by label since they share one.
    QVERIFY(corpusTreeLabels().count(QStringLiteral("注疏")) == 2);
  }

  void editingALocationLabelTouchesNothingOnDisk() {
    select("语料库/蒙学");
    auto before = snapshot(library->folder.path());
    QModelIndex index = location(QStringLiteral("语料库/蒙学"));
    // The tree's edit key opens the in-place edit field on the selected item.
    window->open();
    locations()->setFocus();
    QTest::keyClick(locations(), Qt::Key_F2);
    QLineEdit* editor = nullptr;
    // QTRY_VERIFY polls, since the editor appears only after the key event has been processed.
    QTRY_VERIFY((editor = locations()->viewport()->findChild<QLineEdit*>()) && editor->isVisible());
    editor->setText(QStringLiteral("童蒙"));  // keyClicks types Latin-1 only
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(index.data().toString(), QStringLiteral("童蒙"));  // committed as a queued call
    QCOMPARE(snapshot(library->folder.path()), before);
    // The target stays tied to the directory, not to the label now shown.
    QCOMPARE(*add->target(), std::string("蒙学"));
    QCOMPARE(control(lantaro::ui::add_corpus_controls::targetBox)->text(),
             QDir::toNativeSeparators(QStringLiteral("语料库/蒙学")));

    // An import goes to the directory, whatever its label says now.
    lantaro::ui::PromptCapture prompts;
    prompts.openFiles.push_back(source);
    click(lantaro::ui::add_corpus_controls::chooseFileButton);
    click(lantaro::ui::add_corpus_controls::importButton);
    QCOMPARE(prompts.messages, QStringList{"语料导入成功"});
    QVERIFY(std::filesystem::exists(library->corpus() / u8"蒙学" / u8"大学章句.txt"));
  }

  void missingCorpusFolderIsCreatedByTheFirstImport() {
    // With the corpus folder gone, fillLocations rebuilds the tree down to the root label alone.
    std::filesystem::remove_all(library->corpus());
    add->fillLocations();
    QCOMPARE(locationOutline(), QStringList{"语料库"});
    lantaro::ui::PromptCapture prompts;
    prompts.openFiles.push_back(source);
    click(lantaro::ui::add_corpus_controls::chooseFileButton);
    select("语料库");
    click(lantaro::ui::add_corpus_controls::importButton);
    QCOMPARE(prompts.messages, QStringList{"语料导入成功"});
    // The corpus tree now holds only the new document, under a corpus folder the import created.
    QCOMPARE(corpusTreeLabels(), QStringList{"大学章句"});
  }
};

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(AddCorpusWindowTest)
#include "add_corpus_window_gui_test.moc"
