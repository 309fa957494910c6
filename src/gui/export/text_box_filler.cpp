/*
 * Hands a long text to a multi-line box a slice of lines at a time. fill shows the first lines at
 * once and queues rounds that append slices until a time budget is spent, finish appends the rest
 * in one go, and done restores the box and emits filled. A generation counter, raised by each fill
 * and by done, lets a round queued for a replaced or ended fill do nothing.
 */
#include "gui/export/text_box_filler.h"

#include <utility>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "gui/ui/background_task.h"

namespace lantaro {
namespace {

// Freeing the text of millions of lines takes the window a noticeable moment: a worker does it.
void drop_in_background(QString text) {
  // Below a million characters freeing in place is cheap; a larger text is moved into the worker,
  // which frees it there.
  if (text.size() < 1000000) return;
  ui::run_in_background([text = std::move(text)]() mutable { text = QString(); });
}

}  // namespace

TextBoxFiller::TextBoxFiller(QPlainTextEdit* box, QObject* parent) : QObject(parent), box_(box) {}

// Each line counts with its newline, so the slice ends just past the lines-th newline, or at the
// text's end if that comes first: "a\nb\nc" from 0 with 2 lines ends at 4.
qsizetype TextBoxFiller::sliceEnd(qsizetype from, int lines) const {
  qsizetype end = from;
  for (int i = 0; i < lines; ++i) {
    qsizetype next = text_.indexOf(QLatin1Char('\n'), end);
    if (next < 0) return text_.size();
    end = next + 1;
  }
  return end;
}

void TextBoxFiller::fill(QString text) {
  if (!box_) return;
  // A running fill has already made the box read-only, so only the state before the first of
  // overlapping fills is kept.
  if (!filling_) was_read_only_ = box_->isReadOnly();
  ++generation_;
  drop_in_background(std::exchange(text_, std::move(text)));
  // The undo history would otherwise grow with every slice; a fresh text starts a fresh one.
  box_->setUndoRedoEnabled(false);
  position_ = sliceEnd(0, kFirstLines);
  box_->setPlainText(text_.left(position_));
  // A text of kFirstLines lines or fewer is shown whole and finishes here without any queued
  // round.
  if (position_ >= text_.size()) {
    filling_ = true;
    done();
    return;
  }
  filling_ = true;
  box_->setReadOnly(true);
  const unsigned generation = generation_;
  QTimer::singleShot(0, this, [this, generation] {
    if (generation == generation_) round();
  });
}

bool TextBoxFiller::appendSlice() {
  if (!box_) return false;
  const qsizetype end = sliceEnd(position_, kLinesPerSlice);
  QTextCursor cursor(box_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text_.mid(position_, end - position_));
  position_ = end;
  return position_ < text_.size();
}

void TextBoxFiller::round() {
  if (!filling_) return;
  QElapsedTimer clock;
  clock.start();
  bool more = true;
  while (more && clock.elapsed() < kMillisecondsPerRound) more = appendSlice();
  if (!more) {
    done();
    return;
  }
  const unsigned generation = generation_;
  QTimer::singleShot(0, this, [this, generation] {
    if (generation == generation_) round();
  });
}

void TextBoxFiller::finish() {
  if (!filling_) return;
  while (appendSlice()) {}
  done();
}

void TextBoxFiller::done() {
  ++generation_;  // a round still queued finds nothing to do
  filling_ = false;
  drop_in_background(std::exchange(text_, QString()));
  position_ = 0;
  // The box may already be destroyed; its read-only state and undo history return only once the
  // whole text is in.
  if (box_) {
    box_->setReadOnly(was_read_only_);
    box_->setUndoRedoEnabled(true);
  }
  emit filled();
}

}  // namespace lantaro
