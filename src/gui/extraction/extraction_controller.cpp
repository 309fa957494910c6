#include "gui/extraction/extraction_controller.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>

#include "gui/retrieval/retrieval_controller.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/qt_text.h"
#include "gui/ui/user_prompts.h"

namespace lantaro {

namespace {

const QString kPanelClosedCaption = QStringLiteral("文献语句提取");
const QString kPanelOpenCaption = QStringLiteral("关闭提取");

// Judged by the files' sizes: reading tens of thousands of texts here, to count their
// characters, is the very work that must not hold up the window.
bool fits_foreground(const std::vector<DocumentText>& texts) {
  std::size_t characters = 0;
  for (const DocumentText& text : texts) {
    characters += text.size_at_most();
    if (characters > kForegroundExtractionLimit) return false;
  }
  return true;
}

}  // namespace

ExtractionController::ExtractionController(ui::DesignedWindow* main,
                                           const ui::MainWindowControls& ui,
                                           RetrievalController& retrieval)
    : QObject(main), main_(main), retrieval_(retrieval), ui_(ui) {
  // The multi-threaded button belongs in the row with the others: it shows and hides with the
  // panel like they do.
  ui_.threadedAllSentencesButton->setVisible(true);
  ui_.extractionButton->setText(ui_.extractionPanel->isVisibleTo(main_) ? kPanelOpenCaption
                                                                        : kPanelClosedCaption);

  connect(
      this, &ExtractionController::workerEvent, this,
      [this](const QString& text) {
        ui_.threadInfoBox->setText(text);
        emit workerMessage(text);
      },
      Qt::QueuedConnection);
  connect(ui_.extractionButton, &QAbstractButton::clicked, this,
          &ExtractionController::togglePanel);
  connect(ui_.closeExtractionPanelButton, &QAbstractButton::clicked, this,
          &ExtractionController::closePanel);
  connect(ui_.dialogueButton, &QAbstractButton::clicked, this,
          [this] { extract(ExtractionMode::Dialogue, false); });
  connect(ui_.narrativeButton, &QAbstractButton::clicked, this,
          [this] { extract(ExtractionMode::Narrative, false); });
  connect(ui_.allSentencesButton, &QAbstractButton::clicked, this,
          [this] { extract(ExtractionMode::AllSentences, false); });
  connect(ui_.threadedAllSentencesButton, &QAbstractButton::clicked, this,
          [this] { extract(ExtractionMode::AllSentences, true); });
}

void ExtractionController::togglePanel() {
  if (ui_.extractionPanel->isVisibleTo(main_)) {
    closePanel();
    return;
  }
  ui_.extractionPanel->show();
  ui_.extractionPanel->raise();
  ui_.extractionButton->setText(kPanelOpenCaption);
}

void ExtractionController::closePanel() {
  ui_.extractionPanel->hide();
  // The caption always names what the next click does.
  ui_.extractionButton->setText(kPanelClosedCaption);
}

void ExtractionController::setButtonsEnabled(bool enabled) {
  for (QAbstractButton* b : {ui_.dialogueButton, ui_.narrativeButton, ui_.allSentencesButton,
                             ui_.threadedAllSentencesButton}) {
    b->setEnabled(enabled);
  }
}

void ExtractionController::extract(ExtractionMode mode, bool multi_threaded) {
  if (running() || retrieval_.searchRunning()) return;
  Outcome<ResultList> source = retrieval_.session().extraction_source();
  if (!source) {
    ui::show_message(main_, source.refusal());
    return;
  }
  ui_.threadInfoBox->clear();

  const Session& session = retrieval_.session();
  ExtractionOptions options;
  options.corner_quotes = ui_.cornerQuotesBox->isChecked();
  if (!multi_threaded && fits_foreground(source->texts)) {
    finish(session.extract(*source, mode, options));
    emit extractionFinished();
    return;
  }

  // A list shown meanwhile (a new search, say) makes this run's items stale.
  const std::uint64_t started_on = session.shown_generation();
  options.threads = multi_threaded ? 0 : 1;
  if (multi_threaded) {
    // Workers call this under their shared lock; the signal crosses to the UI thread queued,
    // its text copied by Qt, and this controller waits for its work before it goes.
    options.progress = [this](const WorkerEvent& event) {
      emit workerEvent(to_qstring(worker_event_text(event)));
    };
  }

  setButtonsEnabled(false);
  retrieval_.beginStoppable([this] { job_.stop(); });
  // The run keeps the source (its texts are shared, not copied), so it stays valid whatever the
  // next search does; extracting touches nothing else of the session.
  auto work = [&session, source = std::move(*source), mode,
               options](const std::atomic<bool>& stop) mutable {
    options.cancel = &stop;
    return session.extract(source, mode, options);
  };
  job_.start(std::move(work), [this, started_on](ExtractionResult result, bool stopped) {
    // Every worker has ended (their last progress texts were queued before this).
    setButtonsEnabled(true);
    retrieval_.endStoppable();
    if (stopped) {
      // The list shown stays as it was; only the status says why nothing came.
      retrieval_.showListStatus(ui::text_of(Message::ExtractionStopped));
    } else if (retrieval_.session().shown_generation() == started_on) {
      finish(std::move(result));
    }
    emit extractionFinished();
  });
}

void ExtractionController::finish(ExtractionResult result) {
  const std::vector<Document> unreadable = std::move(result.unreadable);
  retrieval_.showResults(std::move(result.list), to_qstring(result.report));
  if (!unreadable.empty())
    ui::show_message(main_, QString::fromStdString(unreadable_documents_text(unreadable, true)));
}

}  // namespace lantaro
