/*
 * Builds the main window from its definition, resolves its controls once and attaches each
 * feature's controller. Controllers are created in dependency order and parented to the window, so
 * deleting the window in the destructor deletes them while run_ and session_, which they
 * reference, still exist.
 */
#include "gui/main_window.h"

#include "gui/analysis/analysis_controller.h"
#include "gui/corpus/corpus_controller.h"
#include "gui/export/export_controller.h"
#include "gui/extraction/extraction_controller.h"
#include "gui/info/info_controller.h"
#include "gui/retrieval/retrieval_controller.h"
#include "gui/ui/text_zoom.h"
#include "gui/ui/window_builder.h"
#include "gui/ui/window_controls.h"

namespace lantaro {
namespace {

// Controllers are parented to the window; one that did not parent itself is adopted so that it
// lives exactly as long as the window.
template <class T>
T* adopt(T* controller, ui::DesignedWindow* window) {
  // A controller without a parent would otherwise outlive the window and keep its reference to
  // session_.
  if (!controller->parent()) controller->setParent(window);
  return controller;
}

}  // namespace

MainWindow::MainWindow(RunDirectory run)
    : run_(std::move(run)),
      session_(run_),
      window_(ui::build_window(ui::WindowId::Main)),
      ui_(ui::resolve_controls<ui::MainWindowControls>(*window_)) {
  // Retrieval needs the corpus controller, and extraction, export and analysis need retrieval, so
  // this order cannot change.
  corpus_ = adopt(new CorpusController(window_, ui_, session_), window_);
  retrieval_ = adopt(new RetrievalController(window_, ui_, session_, *corpus_), window_);
  extraction_ = adopt(new ExtractionController(window_, ui_, *retrieval_), window_);
  export_ = adopt(new ExportController(window_, ui_, *retrieval_), window_);
  info_ = adopt(new InfoController(window_, ui_, run_), window_);
  analysis_ = adopt(new AnalysisController(window_, ui_, session_, *retrieval_), window_);
  // A help request from the analysis feature opens the help window scrolled to the given heading.
  QObject::connect(analysis_, &AnalysisController::helpRequested, info_,
                   &InfoController::openHelpAt);
  new ui::TextZoom(window_, {ui_.resultList, ui_.fullText, ui_.bottomPanel});
}

MainWindow::~MainWindow() { delete window_; }

void MainWindow::open() { window_->open(); }

}  // namespace lantaro
