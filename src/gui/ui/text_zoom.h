#pragma once
// The text size of the reading controls (result list, full-text view, bottom panel), changed
// together with Ctrl + mouse wheel over any of them or Ctrl + "+", Ctrl + "-" and Ctrl + "0" in
// their window. Classical texts are read for hours; the size lasts as long as the window.

#include <vector>

#include <QFont>
#include <QObject>
#include <QPointer>

class QWidget;

namespace lantaro::ui {

class TextZoom : public QObject {
  Q_OBJECT

 public:
  // Steps of one point each, from kSmallest below the designed size to kLargest above it.
  static constexpr int kSmallest = -4;
  static constexpr int kLargest = 24;

  TextZoom(QWidget* window, const std::vector<QWidget*>& targets);

  int step() const { return step_; }
  // Changes the size by `steps` (clamped to the range); 0 back to the designed size with reset().
  void zoomBy(int steps);
  void reset();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply();

  struct Target {
    QPointer<QWidget> widget;
    QFont designed;
  };
  std::vector<Target> targets_;
  int step_ = 0;
  int wheel_ = 0;  // wheel angle not yet turned into a step (high-resolution wheels and pads)
};

}  // namespace lantaro::ui
