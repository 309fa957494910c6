/*
 * Each struct pairs its pointer fields with a bind template that hands every field, together with
 * its typed name, to a binder. ControlBinder is the one binder here: it fills each field from the
 * window and collects the names that come back null. missing_controls and resolve_controls both
 * run that same pass over a newly built struct; the first returns the collected names, and the
 * second stops the program if there are any. The pointers are raw and non-owning, and they point
 * at objects that build_window parents to the window, so they are valid only while that window
 * lives.
 */
#pragma once
// Typed access to the controls a feature works with, one struct per window, resolved once right
// after the window is built. Each struct binds its fields to the names of control_names.h, so
// a name that is missing from the window or a control of another class is reported by
// missing_controls() (the built-windows test checks every struct) instead of turning up as a null
// pointer in the middle of a click.

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTreeView>

#include "gui/ui/balloon_tip.h"
#include "gui/ui/control_names.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/tab_control.h"

namespace lantaro::ui {

// Every field stays null until bind runs. The order of the b calls below is the order in which
// missing names are reported.
struct MainWindowControls {
  // Corpus tree and toolbar.
  QTreeView* corpusTree = nullptr;
  QAbstractButton* refreshButton = nullptr;
  QAbstractButton* addCorpusButton = nullptr;
  QAbstractButton* exportTxtButton = nullptr;
  QAbstractButton* exportExcelButton = nullptr;
  QAbstractButton* helpButton = nullptr;
  QAbstractButton* programInfoButton = nullptr;
  QAbstractButton* sponsorButton = nullptr;
  QAbstractButton* moreInfoButton = nullptr;
  QAbstractButton* analysisButton = nullptr;
  // Search bar.
  QLineEdit* keywordBox = nullptr;
  QComboBox* modeBox = nullptr;
  QComboBox* foldBox = nullptr;
  QCheckBox* patternBox = nullptr;
  QLineEdit* countBox = nullptr;
  QLineEdit* leftCountBox = nullptr;
  QLineEdit* rightCountBox = nullptr;
  QPushButton* searchButton = nullptr;
  QProgressBar* progressBar = nullptr;
  // This is not a placed widget. build_window creates a BalloonTip as a non-visual child object of
  // the window and gives it the control's name, the same as the others.
  BalloonTip* keywordHint = nullptr;
  QLineEdit* threadInfoBox = nullptr;
  // Results and the full-text view.
  TabControl* tabs = nullptr;
  QListView* resultList = nullptr;
  QTableView* hitGrid = nullptr;
  QLabel* statusLine = nullptr;
  QLabel* hitLine = nullptr;
  QPlainTextEdit* fullText = nullptr;
  QPushButton* nextHitButton = nullptr;
  QPlainTextEdit* bottomPanel = nullptr;
  // Sentence-extraction panel.
  QWidget* extractionPanel = nullptr;
  QAbstractButton* extractionButton = nullptr;
  QAbstractButton* closeExtractionPanelButton = nullptr;
  QAbstractButton* dialogueButton = nullptr;
  QAbstractButton* narrativeButton = nullptr;
  QAbstractButton* allSentencesButton = nullptr;
  QAbstractButton* threadedAllSentencesButton = nullptr;
  QCheckBox* cornerQuotesBox = nullptr;
  // The result list's context menu.
  QAction* byDocumentOrder = nullptr;
  QAction* byLeftContext = nullptr;
  QAction* byRightContext = nullptr;
  QAction* byCodePoint = nullptr;
  QAction* byPinyin = nullptr;
  QAction* byStrokes = nullptr;

  // Binder is a template so that one list of pairings serves any binder. It is taken by reference
  // because ControlBinder accumulates missing names across these calls. A field left out of this
  // list stays null and is never reported, because only bound fields are checked.
  template <class Binder>
  void bind(Binder& b) {
    b(corpusTree, main_controls::corpusTree);
    b(refreshButton, main_controls::refreshButton);
    b(addCorpusButton, main_controls::addCorpusButton);
    b(exportTxtButton, main_controls::exportTxtButton);
    b(exportExcelButton, main_controls::exportExcelButton);
    b(helpButton, main_controls::helpButton);
    b(programInfoButton, main_controls::programInfoButton);
    b(sponsorButton, main_controls::sponsorButton);
    b(moreInfoButton, main_controls::moreInfoButton);
    b(analysisButton, main_controls::analysisButton);
    b(keywordBox, main_controls::keywordBox);
    b(modeBox, main_controls::modeBox);
    b(foldBox, main_controls::foldBox);
    b(patternBox, main_controls::patternBox);
    b(countBox, main_controls::countBox);
    b(leftCountBox, main_controls::leftCountBox);
    b(rightCountBox, main_controls::rightCountBox);
    b(searchButton, main_controls::searchButton);
    b(progressBar, main_controls::progressBar);
    b(keywordHint, main_controls::keywordHint);
    b(threadInfoBox, main_controls::threadInfoBox);
    b(tabs, main_controls::tabs);
    b(resultList, main_controls::resultList);
    b(hitGrid, main_controls::hitGrid);
    b(statusLine, main_controls::statusLine);
    b(hitLine, main_controls::hitLine);
    b(fullText, main_controls::fullText);
    b(nextHitButton, main_controls::nextHitButton);
    b(bottomPanel, main_controls::bottomPanel);
    b(extractionPanel, main_controls::extractionPanel);
    b(extractionButton, main_controls::extractionButton);
    b(closeExtractionPanelButton, main_controls::closeExtractionPanelButton);
    b(dialogueButton, main_controls::dialogueButton);
    b(narrativeButton, main_controls::narrativeButton);
    b(allSentencesButton, main_controls::allSentencesButton);
    b(threadedAllSentencesButton, main_controls::threadedAllSentencesButton);
    b(cornerQuotesBox, main_controls::cornerQuotesBox);
    b(byDocumentOrder, main_controls::byDocumentOrder);
    b(byLeftContext, main_controls::byLeftContext);
    b(byRightContext, main_controls::byRightContext);
    b(byCodePoint, main_controls::byCodePoint);
    b(byPinyin, main_controls::byPinyin);
    b(byStrokes, main_controls::byStrokes);
  }
};

// This struct covers the corpus-import window. It follows the same pattern, and each field is
// paired once in bind below.
struct AddCorpusControls {
  QLineEdit* fileBox = nullptr;
  QLineEdit* nameBox = nullptr;
  QLineEdit* targetBox = nullptr;
  QComboBox* directoryKindBox = nullptr;
  QLineEdit* directoryNameBox = nullptr;
  QTreeView* locationTree = nullptr;
  QAbstractButton* chooseFileButton = nullptr;
  QAbstractButton* importButton = nullptr;
  QAbstractButton* createDirectoryButton = nullptr;

  template <class Binder>
  void bind(Binder& b) {
    b(fileBox, add_corpus_controls::fileBox);
    b(nameBox, add_corpus_controls::nameBox);
    b(targetBox, add_corpus_controls::targetBox);
    b(directoryKindBox, add_corpus_controls::directoryKindBox);
    b(directoryNameBox, add_corpus_controls::directoryNameBox);
    b(locationTree, add_corpus_controls::locationTree);
    b(chooseFileButton, add_corpus_controls::chooseFileButton);
    b(importButton, add_corpus_controls::importButton);
    b(createDirectoryButton, add_corpus_controls::createDirectoryButton);
  }
};

struct TextExportControls {
  QPlainTextEdit* textBox = nullptr;
  // This is an action rather than a widget. In build_window, actions get their object names from
  // their captions, for menu entries and context-menu choices alike.
  QAction* saveCommand = nullptr;

  template <class Binder>
  void bind(Binder& b) {
    b(textBox, text_export_controls::textBox);
    b(saveCommand, text_export_controls::saveCommand);
  }
};

struct ContextControls {
  QPlainTextEdit* passageBox = nullptr;

  template <class Binder>
  void bind(Binder& b) {
    b(passageBox, context_controls::passageBox);
  }
};

struct HelpControls {
  QPlainTextEdit* helpBox = nullptr;

  template <class Binder>
  void bind(Binder& b) {
    b(helpBox, help_controls::helpBox);
  }
};

struct ProgressControls {
  QProgressBar* upperBar = nullptr;
  QProgressBar* lowerBar = nullptr;

  template <class Binder>
  void bind(Binder& b) {
    b(upperBar, progress_controls::upperBar);
    b(lowerBar, progress_controls::lowerBar);
  }
};

// Each of the four analysis groups (frequency, collocate, cluster and dispersion) has its own
// button, summary label and table. progressBar, stopButton and the export buttons are single
// controls outside those groups.
struct AnalysisControls {
  TabControl* tabs = nullptr;
  QLineEdit* frequencyLengthBox = nullptr;
  QLineEdit* frequencyMinimumBox = nullptr;
  QComboBox* frequencyFoldBox = nullptr;
  QPushButton* frequencyButton = nullptr;
  QLabel* frequencySummary = nullptr;
  QTableView* frequencyTable = nullptr;
  QLineEdit* collocateLengthBox = nullptr;
  QLineEdit* collocateMinimumBox = nullptr;
  QPushButton* collocateButton = nullptr;
  QLabel* collocateSummary = nullptr;
  QTableView* collocateTable = nullptr;
  QComboBox* clusterSideBox = nullptr;
  QLineEdit* clusterLengthBox = nullptr;
  QPushButton* clusterButton = nullptr;
  QLabel* clusterSummary = nullptr;
  QTableView* clusterTable = nullptr;
  QPushButton* dispersionButton = nullptr;
  QPushButton* savePlotButton = nullptr;
  QLabel* dispersionSummary = nullptr;
  QTableView* dispersionTable = nullptr;
  QProgressBar* progressBar = nullptr;
  QPushButton* stopButton = nullptr;
  QPushButton* exportTxtButton = nullptr;
  QPushButton* exportWorkbookButton = nullptr;
  QPushButton* allResultsButton = nullptr;

  template <class Binder>
  void bind(Binder& b) {
    b(tabs, analysis_controls::tabs);
    b(frequencyLengthBox, analysis_controls::frequencyLengthBox);
    b(frequencyMinimumBox, analysis_controls::frequencyMinimumBox);
    b(frequencyFoldBox, analysis_controls::frequencyFoldBox);
    b(frequencyButton, analysis_controls::frequencyButton);
    b(frequencySummary, analysis_controls::frequencySummary);
    b(frequencyTable, analysis_controls::frequencyTable);
    b(collocateLengthBox, analysis_controls::collocateLengthBox);
    b(collocateMinimumBox, analysis_controls::collocateMinimumBox);
    b(collocateButton, analysis_controls::collocateButton);
    b(collocateSummary, analysis_controls::collocateSummary);
    b(collocateTable, analysis_controls::collocateTable);
    b(clusterSideBox, analysis_controls::clusterSideBox);
    b(clusterLengthBox, analysis_controls::clusterLengthBox);
    b(clusterButton, analysis_controls::clusterButton);
    b(clusterSummary, analysis_controls::clusterSummary);
    b(clusterTable, analysis_controls::clusterTable);
    b(dispersionButton, analysis_controls::dispersionButton);
    b(savePlotButton, analysis_controls::savePlotButton);
    b(dispersionSummary, analysis_controls::dispersionSummary);
    b(dispersionTable, analysis_controls::dispersionTable);
    b(progressBar, analysis_controls::progressBar);
    b(stopButton, analysis_controls::stopButton);
    b(exportTxtButton, analysis_controls::exportTxtButton);
    b(exportWorkbookButton, analysis_controls::exportWorkbookButton);
    b(allResultsButton, analysis_controls::allResultsButton);
  }
};

namespace detail {
// It holds a reference to the window, so it is meant to live only inside one resolving call.
// missing starts empty and collects names in the order bind visits them.
struct ControlBinder {
  const DesignedWindow& window;
  QStringList missing;

  template <class T>
  void operator()(T*& field, ControlName<T> name) {
    field = window.control(name);
    // The field has already been assigned the null, so after a failed pass the struct is only
    // partly filled.
    if (!field) missing << name.text();
  }
};
}  // namespace detail

// The design names of the struct's controls that `window` lacks or has with another class.
template <class Controls>
QStringList missing_controls(const DesignedWindow& window) {
  // The struct is built fresh and its pointers are discarded; only the names are kept. This lets a
  // test check a window without wiring anything, and an empty result means that every bound field
  // was found.
  Controls controls;
  detail::ControlBinder binder{window, {}};
  controls.bind(binder);
  return binder.missing;
}

// Every control of the struct, found once. A window without one of them is a programming error
// (the built-windows test catches it), so this stops the program rather than run half-wired.
template <class Controls>
Controls resolve_controls(const DesignedWindow& window) {
  // This is the same pass as in missing_controls, but here the filled struct is the result.
  Controls controls;
  detail::ControlBinder binder{window, {}};
  controls.bind(binder);
  // qFatal does not return, so the struct is never handed back with a null bound field. The
  // message names the window by its objectName and joins the missing names with a comma and a
  // space, so two absent names a and b read "a, b".
  if (!binder.missing.isEmpty())
    qFatal("window %s lacks controls: %s", qPrintable(window.objectName()),
           qPrintable(binder.missing.join(QStringLiteral(", "))));
  // The struct is returned by value. Any copies hold the same non-owning pointers and do not
  // affect the controls' lifetimes.
  return controls;
}

}  // namespace lantaro::ui
