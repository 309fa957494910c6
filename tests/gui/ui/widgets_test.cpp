// The shared widgets: picture buttons, the shape box, the balloon tip, integer-only typing, the
// text size of the reading controls and the file dialog's name box.

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QtTest>

#include "engine/common/run_directory.h"
#include "gui/ui/balloon_tip.h"
#include "gui/ui/integer_input.h"
#include "gui/ui/kwic_delegate.h"
#include "gui/ui/picture_button.h"
#include "gui/ui/shape_box.h"
#include "gui/ui/text_zoom.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"

using namespace lantaro::ui;

class WidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  void integerBoxesIgnoreTypedNonDigits();
  void integerBoxesAcceptPaste();
  void otherBoxesAreNotFiltered();
  void pictureButtonGreysWhenDisabled();
  void pictureButtonFramesOnlyWhileHoveredOrPressed();
  void pictureButtonClicksAndShowsHint();
  void shapeBoxDrawsRaisedOutlineAndClipsChildren();
  void balloonTipShowsAndHides();
  void narrowKwicRowsKeepTheCitation();
  void selectedKwicTextFollowsTheStylesSelection();
  void kwicRowsOfHugeContextsAreDrawn();
  void textZoomChangesEveryReadingControlTogether();
  void saveDialogForgetsAFolderTypedIntoTheNameBox();
  void saveDialogNeverOpensInTheLibrary();
};

void WidgetsTest::integerBoxesIgnoreTypedNonDigits() {
  std::unique_ptr<DesignedWindow> window(build_window(WindowId::Main));
  window->open();
  for (const char* name : {"编辑框_左字数", "编辑框_右字数"}) {
    auto* box = window->control<QLineEdit>(name);
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, "1a2 b-3.x");
    QCOMPARE(box->text(), QStringLiteral("12-3"));
    // Editing keys still work.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("12-"));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QStringLiteral("2-"));
    // A full-width digit is not one of the allowed characters.
    QKeyEvent wide(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("９"));
    QApplication::sendEvent(box, &wide);
    QCOMPARE(box->text(), QStringLiteral("2-"));
  }
}

void WidgetsTest::integerBoxesAcceptPaste() {
  std::unique_ptr<DesignedWindow> window(build_window(WindowId::Main));
  window->open();
  auto* box = window->control(main_controls::leftCountBox);
  box->setFocus();
  box->clear();
  QApplication::clipboard()->setText(QStringLiteral("ab12"));
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(box->text(), QStringLiteral("ab12"));
  box->selectAll();
  box->paste();
  QCOMPARE(box->text(), QStringLiteral("ab12"));
  // The program may set any text.
  box->setText(QStringLiteral("二十"));
  QCOMPARE(box->text(), QStringLiteral("二十"));
}

void WidgetsTest::otherBoxesAreNotFiltered() {
  std::unique_ptr<DesignedWindow> window(build_window(WindowId::Main));
  window->open();
  for (const char* name : {"编辑框_字数", "编辑框_关键词"}) {
    auto* box = window->control<QLineEdit>(name);
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, "a1 b");
    QCOMPARE(box->text(), QStringLiteral("a1 b"));
  }
}

void WidgetsTest::pictureButtonGreysWhenDisabled() {
  std::unique_ptr<DesignedWindow> window(build_window(WindowId::Main));
  window->open();
  auto* button = window->control(main_controls::extractionButton);
  QVERIFY(button->isEnabled());
  const QImage enabled = button->grab().toImage();
  button->setEnabled(false);
  QVERIFY(!button->isEnabled());
  const QImage disabled = button->grab().toImage();
  QCOMPARE(disabled.size(), enabled.size());
  QVERIFY(disabled != enabled);
  // Greyed: the green of the speech bubble is gone from the disabled picture.
  auto greenest = [](const QImage& image) {
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        best = std::max(best, c.green() - std::max(c.red(), c.blue()));
      }
    }
    return best;
  };
  QVERIFY(greenest(enabled) > 60);
  QVERIFY(greenest(disabled) < 20);
  // Clicks do nothing while disabled.
  QSignalSpy clicked(button, &QAbstractButton::clicked);
  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(clicked.count(), 0);
}

void WidgetsTest::pictureButtonFramesOnlyWhileHoveredOrPressed() {
  PictureButton button;
  button.setText(QStringLiteral("测试"));
  button.resize(80, 80);
  auto corner = [&button] { return button.grab().toImage().pixelColor(0, 0); };
  const QColor at_rest = corner();
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(&button, &enter);
  const QColor hovered = corner();
  QVERIFY(hovered != at_rest);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  QCOMPARE(corner(), at_rest);
  button.setDown(true);
  const QColor pressed = corner();
  QVERIFY(pressed != at_rest);
  QVERIFY(pressed != hovered);  // sunken, not raised
}

void WidgetsTest::pictureButtonClicksAndShowsHint() {
  std::unique_ptr<DesignedWindow> window(build_window(WindowId::Main));
  window->open();
  window->control(main_controls::extractionPanel)->show();
  auto* button = window->control(main_controls::allSentencesButton);
  QCOMPARE(button->toolTip(),
           QStringLiteral("以单线程方式提取全部语句，不分叙述和对话，适合小型文献"));
  QVERIFY(window->control(main_controls::addCorpusButton)->toolTip().isEmpty());
  QSignalSpy clicked(button, &QAbstractButton::clicked);
  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(clicked.count(), 1);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Space);
  QCOMPARE(clicked.count(), 2);
}

void WidgetsTest::shapeBoxDrawsRaisedOutlineAndClipsChildren() {
  QWidget host;
  host.resize(200, 200);
  auto* box = new ShapeBox(&host);
  box->setGeometry(10, 10, 100, 60);
  auto* child = new QWidget(box);
  child->setGeometry(50, -40, 80, 80);  // partly above and right of the box
  child->setAutoFillBackground(true);
  QPalette red = child->palette();
  red.setColor(QPalette::Window, Qt::red);
  child->setPalette(red);
  host.show();
  const QImage image = host.grab().toImage();
  // White outline on the box's edge, black one a pixel down and right.
  QCOMPARE(image.pixelColor(10, 50), QColor(Qt::white));
  QCOMPARE(image.pixelColor(30, 10), QColor(Qt::white));
  QCOMPARE(image.pixelColor(30, 69), QColor(Qt::black));
  QCOMPARE(image.pixelColor(30, 68), QColor(Qt::white));
  QCOMPARE(image.pixelColor(10 + 99, 60), QColor(Qt::black));
  QCOMPARE(image.pixelColor(10 + 98, 60), QColor(Qt::white));
  // The child shows only inside the box.
  QCOMPARE(image.pixelColor(70, 20), QColor(Qt::red));
  QVERIFY(image.pixelColor(70, 5) != QColor(Qt::red));
  QVERIFY(image.pixelColor(115, 20) != QColor(Qt::red));
}

void WidgetsTest::balloonTipShowsAndHides() {
  std::unique_ptr<DesignedWindow> window(build_window(WindowId::Main));
  window->open();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  auto* tip = window->control(main_controls::keywordHint);
  auto* keyword = window->control(main_controls::keywordBox);
  keyword->setFocus();

  tip->showAt(keyword, QStringLiteral("提示"), QStringLiteral("两个关键词之间用空格分隔"), 0);
  QVERIFY(tip->isShown());
  QCOMPARE(tip->title(), QStringLiteral("提示"));
  QCOMPARE(tip->text(), QStringLiteral("两个关键词之间用空格分隔"));
  // Typing hides it, and the key still reaches the box.
  QTest::keyClick(keyword, Qt::Key_A);
  QVERIFY(!tip->isShown());
  QCOMPARE(keyword->text(), QStringLiteral("a"));

  // It also hides by itself after the given time.
  tip->showAt(keyword, QStringLiteral("提示"), QStringLiteral("文本"), 50);
  QVERIFY(tip->isShown());
  QTRY_VERIFY_WITH_TIMEOUT(!tip->isShown(), 2000);

  // Typing after it has gone never brings it back; hide() when hidden is harmless.
  QTest::keyClick(keyword, Qt::Key_B);
  QVERIFY(!tip->isShown());
  tip->hide();
}

// A right context too long for its row is cut before the citation that names the document.
void WidgetsTest::narrowKwicRowsKeepTheCitation() {
  const QFontMetrics metrics(QApplication::font());
  const QString suffix = QStringLiteral("  （出处：论语)");
  const QString context = QStringLiteral("不亦说乎？有朋自远方来，不亦乐乎？");
  const QString right = context + suffix;
  const int full = metrics.horizontalAdvance(right);
  QCOMPARE(fit_right_text(context, suffix, metrics, full), right);
  const QString cut = fit_right_text(context, suffix, metrics, full / 2);
  QVERIFY2(cut.endsWith(QStringLiteral("…") + suffix), qPrintable(cut));
  QVERIFY(cut.startsWith(QStringLiteral("不亦")));
  QVERIFY(metrics.horizontalAdvance(cut) <= full / 2);
  // Too narrow even for the citation: the row is cut at its end like any text.
  QCOMPARE(fit_right_text(context, suffix, metrics, metrics.horizontalAdvance(suffix) / 2),
           metrics.elidedText(right, Qt::ElideRight, metrics.horizontalAdvance(suffix) / 2));

  // A hit too long for the row keeps both ends and leaves the citation its room.
  const int suffix_width = metrics.horizontalAdvance(suffix);
  int width = 0;
  QCOMPARE(fit_hit_text(context, suffix_width, metrics, full, width), context);
  const QString hit = fit_hit_text(context, suffix_width, metrics, full / 2 + suffix_width, width);
  QCOMPARE(width, metrics.horizontalAdvance(hit));
  QVERIFY2(hit.startsWith(QStringLiteral("不亦")) && hit.endsWith(QStringLiteral("乎？")) &&
               hit.contains(QStringLiteral("…")),
           qPrintable(hit));
  QVERIFY(metrics.horizontalAdvance(hit) <= full / 2);

  // A collocate is marked wherever it occurs, each place once.
  using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;
  QCOMPARE(mark_ranges(context, {QStringLiteral("不亦")}), (Ranges{{0, 2}, {12, 2}}));
  QCOMPARE(mark_ranges(QStringLiteral("乙乙乙"), {QStringLiteral("乙乙")}), (Ranges{{0, 2}}));
  QVERIFY(mark_ranges(context, {QString()}).empty());
  // A collocate's several forms, in the order they stand; overlaps keep the first.
  QCOMPARE(
      mark_ranges(QStringLiteral("為甲爲乙爲"), {QStringLiteral("爲"), QStringLiteral("為甲")}),
      (Ranges{{0, 2}, {2, 1}, {4, 1}}));
}

void WidgetsTest::selectedKwicTextFollowsTheStylesSelection() {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  QCOMPARE(selected_text_role(fusion.get()), QPalette::HighlightedText);
  // Windows' own style exists only in the Windows build; there a proxy over it counts too.
  QStyle* vista = QStyleFactory::create(QStringLiteral("windowsvista"));
  if (!vista) return;
  const QProxyStyle proxy(vista);
  QCOMPARE(selected_text_role(&proxy), QPalette::Text);
}

void WidgetsTest::kwicRowsOfHugeContextsAreDrawn() {
  // Display counts of 100000 on a book kept on one line.
  QString book;
  while (book.size() < 100000)
    book += QStringLiteral("子曰：“学而时习之，不亦说乎？有朋自远方来，不亦乐乎？”abc 123 ");
  QStandardItemModel model(3, 1);
  for (int row = 0; row < 3; ++row) {
    const QModelIndex index = model.index(row, 0);
    model.setData(index, book + QStringLiteral("之") + book, Qt::DisplayRole);
    model.setData(index, book, KwicLeftRole);
    model.setData(index, QStringLiteral("之"), KwicHitRole);
    model.setData(index, book, KwicRightRole);
    model.setData(index, 100000, KwicLeftCharactersRole);
  }
  QListView view;
  view.setUniformItemSizes(true);
  view.setItemDelegate(new KwicDelegate(Qt::yellow, &view));
  view.setModel(&model);
  view.resize(600, 120);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  // As wide as a list can scroll to, not the millions of pixels of the whole line.
  QVERIFY(view.visualRect(model.index(0, 0)).width() <= 16384);
  const QImage image = view.viewport()->grab().toImage();
  const auto inked = [&](int from, int to) {
    for (int x = from; x < to; ++x)
      for (int y = 0; y < 20; ++y)
        if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
  };
  QVERIFY(inked(0, 200));
}

void WidgetsTest::textZoomChangesEveryReadingControlTogether() {
  QWidget window;
  auto* list = new QPlainTextEdit(&window);
  auto* panel = new QPlainTextEdit(&window);
  const qreal designed = list->font().pointSizeF();
  TextZoom zoom(&window, {list, panel});
  // Two notches of Ctrl + wheel over one of them: both grow by two points.
  for (int notch = 0; notch < 2; ++notch) {
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
  }
  QCOMPARE(panel->font().pointSizeF(), designed + 2);
  QCOMPARE(list->font().pointSizeF(), designed + 2);
  zoom.zoomBy(-100);
  QCOMPARE(zoom.step(), TextZoom::kSmallest);
  zoom.reset();
  QCOMPARE(panel->font().pointSizeF(), designed);
}

void WidgetsTest::saveDialogForgetsAFolderTypedIntoTheNameBox() {
  QTemporaryDir root;
  const QString folder = root.filePath(QStringLiteral("我的 文档"));
  QVERIFY(QDir().mkpath(folder));
  QFileDialog dialog(nullptr);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(root.path());
  forget_entered_folder(dialog);
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(name);
  name->setText(folder);
  QTest::keyClick(name, Qt::Key_Return);  // a folder: the dialog moves there and stays open
  QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(folder).canonicalPath());
  QTest::keyClicks(name, QStringLiteral("result"));
  QCOMPARE(name->text(), QStringLiteral("result"));
  // Typing on after a folder the dialog has not entered keeps the whole text.
  name->setText(root.filePath(QStringLiteral("我的")));
  QTest::keyClicks(name, QStringLiteral(" x"));
  QCOMPARE(name->text(), root.filePath(QStringLiteral("我的 x")));
}

void WidgetsTest::saveDialogNeverOpensInTheLibrary() {
  QTemporaryDir root;
  QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("corpus/诗词"))));
  QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("导出"))));
  const lantaro::RunDirectory library(root.path().toStdString());
  for (const char* inside : {"corpus", "corpus/诗词"}) {
    const QString folder = root.filePath(QString::fromUtf8(inside));
    QCOMPARE(save_dialog_folder(folder, &library), root.path());
    QCOMPARE(save_dialog_folder(folder, nullptr), folder);
  }
  const QString outside = root.filePath(QStringLiteral("导出"));
  QCOMPARE(save_dialog_folder(outside, &library), outside);
}

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
