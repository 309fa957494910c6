#include "gui/ui/text_zoom.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QShortcut>
#include <QWheelEvent>
#include <QWidget>

namespace lantaro::ui {
namespace {
constexpr int kWheelNotch = 120;  // one notch of an ordinary mouse wheel, in eighths of a degree
constexpr qreal kSmallestPoints = 6;
}  // namespace

TextZoom::TextZoom(QWidget* window, const std::vector<QWidget*>& targets) : QObject(window) {
  for (QWidget* widget : targets) {
    if (!widget) continue;
    targets_.push_back({widget, widget->font()});
    widget->installEventFilter(this);
    // A scrolling control receives the wheel on its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
      area->viewport()->installEventFilter(this);
  }
  const struct {
    QKeySequence keys;
    int steps;
  } shortcuts[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Plus), 1},
      {QKeySequence(Qt::CTRL | Qt::Key_Equal), 1},  // "+" without Shift on most keyboards
      {QKeySequence(Qt::CTRL | Qt::Key_Minus), -1},
      {QKeySequence(Qt::CTRL | Qt::Key_0), 0},
  };
  for (const auto& s : shortcuts) {
    auto* shortcut = new QShortcut(s.keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    const int steps = s.steps;
    connect(shortcut, &QShortcut::activated, this, [this, steps] {
      if (steps == 0)
        reset();
      else
        zoomBy(steps);
    });
  }
}

void TextZoom::zoomBy(int steps) {
  const int wanted = std::clamp(step_ + steps, kSmallest, kLargest);
  if (wanted == step_) return;
  step_ = wanted;
  apply();
}

void TextZoom::reset() {
  if (step_ == 0) return;
  step_ = 0;
  apply();
}

void TextZoom::apply() {
  for (Target& target : targets_) {
    if (!target.widget) continue;
    QFont font = target.designed;
    if (font.pointSizeF() > 0)
      font.setPointSizeF(std::max(kSmallestPoints, target.designed.pointSizeF() + step_));
    else
      // A font given in pixels: a point is 4/3 pixel at the usual 96 dpi.
      font.setPixelSize(std::max(8, target.designed.pixelSize() + step_ * 4 / 3));
    // A font change relays out the list's rows, so the KWIC columns follow the new width.
    target.widget->setFont(font);
  }
}

bool TextZoom::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      wheel_ += wheel->angleDelta().y();
      const int steps = wheel_ / kWheelNotch;
      wheel_ -= steps * kWheelNotch;
      if (steps) zoomBy(steps);
      wheel->accept();
      return true;  // not a scroll, nor the text box's own zoom of itself alone
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lantaro::ui
