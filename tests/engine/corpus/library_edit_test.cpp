/*
 * Tests import_document, which copies a chosen text file into the corpus folder under a display
 * name and a location relative to it, and create_library_directory, which makes a folder there.
 * Both check their inputs in a fixed order and refuse names or locations that could leave the
 * corpus or that Windows cannot store. On any refusal they leave the file tree unchanged, which
 * the tests confirm by comparing a snapshot before and after. An existing document is replaced
 * only when the callback, called with the existing entry's name, returns true.
 */
#include "engine/corpus/library_edit.h"

#include <gtest/gtest.h>

#include "engine/common/codepage.h"
#include "engine/common/text.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using lantaro::ImportOutcome;
using lantaro::ImportRequest;
using lantaro::Message;
using lantaro::testing::read_bytes;
using lantaro::testing::snapshot;
using lantaro::testing::TempFolder;

namespace {

// Builds a small library: a corpus with 经部/论语.txt holding "old bytes", an empty 经部/注疏, and a
// source file outside the corpus.
class LibraryEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    corpus = temp.dir("run/corpus");
    temp.file("run/corpus/经部/论语.txt", "old bytes");
    temp.dir("run/corpus/经部/注疏");
    // GBK text with a CR LF and a NUL: the copy must keep every byte.
    source = temp.file("incoming/新书.txt", std::string("\xD0\xC2\xCA\xE9\r\n\0end", 11));
  }
  // Imports the fixture's source, records each name the replace callback is asked about in asked,
  // and answers every question with answer.
  ImportOutcome import(std::string name, std::optional<std::string> location, bool answer = false) {
    // Cleared on each call, so asked holds only the questions from the latest import.
    asked.clear();
    return lantaro::import_document(
        corpus, ImportRequest{lantaro::path_to_utf8(source), std::move(name), std::move(location)},
        [&](std::string_view n) {
          asked.emplace_back(n);
          return answer;
        });
  }

  TempFolder temp;
  fs::path corpus, source;
  // Names passed to the replace question by the most recent import call, in order.
  std::vector<std::string> asked;
};

}  // namespace

// The file path is checked first, then the name, then the location, then whether the source is a
// readable file. A nullopt location means none was chosen, while "" means the corpus top level.
TEST_F(LibraryEdit, ImportChecksRunInOrderAndRefusalsWriteNothing) {
  auto before = snapshot(temp.path());
  // This callback would allow replacing, so each refusal below comes from the checks and not from
  // a declined question.
  auto never = [](std::string_view) { return true; };
  EXPECT_EQ(lantaro::import_document(corpus, ImportRequest{"", "", std::nullopt}, never).message,
            Message::ChooseTxtFile);
  EXPECT_EQ(lantaro::import_document(corpus, ImportRequest{"", "名", ""}, never).message,
            Message::ChooseTxtFile);
  std::string file = lantaro::path_to_utf8(source);
  EXPECT_EQ(lantaro::import_document(corpus, ImportRequest{file, "", std::nullopt}, never).message,
            Message::EnterDisplayName);
  EXPECT_EQ(
      lantaro::import_document(corpus, ImportRequest{file, "名", std::nullopt}, never).message,
      Message::ChooseTargetLocation);
  // A file that is not there, or a folder, ends in the failure message.
  EXPECT_EQ(lantaro::import_document(corpus, ImportRequest{file + "x", "名", ""}, never).message,
            Message::ImportFailed);
  EXPECT_EQ(lantaro::import_document(corpus, ImportRequest{lantaro::path_to_utf8(corpus), "名", ""},
                                     never)
                .message,
            Message::ImportFailed);
  // The whole temporary tree, the source folder included, must be byte-for-byte as before.
  EXPECT_EQ(snapshot(temp.path()), before);
}

// The name is trimmed of ASCII and ideographic spaces and given ".txt", the bytes arrive
// unchanged, and a nested location is joined with "/" in relative_path.
TEST_F(LibraryEdit, ImportCopiesByteForByteAndTrimsTheName) {
  ImportOutcome top = import("  新书\xE3\x80\x80", "");  // ends in an ideographic space
  EXPECT_EQ(top.message, Message::ImportSucceeded);
  EXPECT_EQ(top.relative_path, "新书.txt");
  EXPECT_EQ(read_bytes(corpus / u8"新书.txt"), read_bytes(source));
  // The source is 11 bytes with a NUL inside, so this size check catches a copy that stops at the
  // NUL or rewrites line ends.
  EXPECT_EQ(read_bytes(corpus / u8"新书.txt").size(), 11u);

  ImportOutcome nested = import("孟子", "经部/注疏");
  EXPECT_EQ(nested.message, Message::ImportSucceeded);
  EXPECT_EQ(nested.relative_path, "经部/注疏/孟子.txt");
  EXPECT_EQ(read_bytes(corpus / u8"经部" / u8"注疏" / u8"孟子.txt"), read_bytes(source));
  // No temporary file is left behind.
  for (const auto& [name, bytes] : snapshot(corpus))
    EXPECT_EQ(name.find(".tmp"), std::string::npos);
  // Neither target existed, so nobody was asked.
  EXPECT_TRUE(asked.empty());
}

// Blank or dot-only names, either separator, control characters, DEL and invalid UTF-8 give
// NameNotUsable for both operations. Locations that climb out, start at the root, have an empty or
// dot segment, use backslashes or do not exist are refused.
TEST_F(LibraryEdit, NamesAndLocationsThatCouldLeaveTheLibraryAreRefusedWithNothingWritten) {
  auto before = snapshot(temp.path());
  for (std::string name : std::vector<std::string>{" ", "\xE3\x80\x80", "\t", ".", "..", " .. ",
                                                   "../escape", "..\\escape", "a/b", "a\\b", "/abs",
                                                   "bad\x01name", std::string("nul\0name", 8),
                                                   "line\nbreak", "del\x7f", "\xFF\xFE"}) {
    ImportOutcome outcome = import(name, "");
    EXPECT_EQ(outcome.message, Message::NameNotUsable) << name;
    EXPECT_EQ(lantaro::create_library_directory(corpus, name, ""), Message::NameNotUsable) << name;
  }
  for (std::string location :
       std::vector<std::string>{"..", "../..", "经部/..", "/经部", "经部/", "没有", "经部//注疏",
                                "./经部", "经部\\注疏", "..\\run"}) {
    // For a bad location, import reports ImportFailed and directory creation reports
    // DirectoryFailed.
    EXPECT_EQ(import("好名", location).message, Message::ImportFailed) << location;
    EXPECT_EQ(lantaro::create_library_directory(corpus, "好名", location), Message::DirectoryFailed)
        << location;
  }
  EXPECT_EQ(snapshot(temp.path()), before);
  EXPECT_TRUE(asked.empty());
}

// Device names in any case or with an extension, including the superscript-digit COM and LPT forms
// and CONIN$, the characters Windows forbids, trailing dots and over-long names are refused on
// every system.
TEST_F(LibraryEdit, NamesWindowsCannotStoreAreRefusedOnEverySystem) {
  auto before = snapshot(temp.path());
  for (std::string name : std::vector<std::string>{
           "c:d", "x*y", "q?", "q\"t", "<lt>", "p|p", "CON", "nul.txt", "Lpt1", "com0", "COM¹.txt",
           "lpt³", "conin$", "名.", "....", std::string(252, 'a')}) {
    EXPECT_EQ(import(name, "").message, Message::NameNotUsable) << name;
    EXPECT_EQ(lantaro::create_library_directory(corpus, name, ""), Message::NameNotUsable) << name;
  }
  EXPECT_EQ(snapshot(temp.path()), before);
  // 251 letters pass where 252 failed above; with ".txt" added that is 255 against 256 characters.
  EXPECT_EQ(import(std::string(251, 'a'), "").message, Message::ImportSucceeded);
  // Names that only start like a device name, or end in a digit not on the refused list (lpt⁴
  // here, against lpt³ above), are allowed.
  for (const char* name : {"console", "com10", "lpt⁴"})
    EXPECT_EQ(lantaro::create_library_directory(corpus, name, ""), Message::DirectoryCreated)
        << name;
}

// A link inside the corpus that points outside it is refused as a location, so nothing is written
// through it.
TEST_F(LibraryEdit, LinkedDirectoryInsideTheLibraryIsNotAWayOut) {
  std::error_code ec;
  fs::create_directory_symlink(temp.path() / "incoming", corpus / "link", ec);
  // Skipped where the user lacks the right to create symbolic links.
  if (ec) GTEST_SKIP() << "symbolic links cannot be created here";
  auto before = snapshot(temp.path());
  EXPECT_EQ(import("穿出", "link").message, Message::ImportFailed);
  EXPECT_EQ(lantaro::create_library_directory(corpus, "穿出", "link"), Message::DirectoryFailed);
  EXPECT_EQ(snapshot(temp.path()), before);
}

// Declining sets declined, leaves succeeded false and changes nothing. Consenting replaces the
// bytes, and the question names the trimmed name.
TEST_F(LibraryEdit, ExistingDocumentIsReplacedOnlyWithConsent) {
  auto before = snapshot(temp.path());
  ImportOutcome refused = import("论语", "经部", false);
  EXPECT_TRUE(refused.declined);
  EXPECT_FALSE(refused.succeeded());
  EXPECT_EQ(asked, std::vector<std::string>{"论语"});
  EXPECT_EQ(snapshot(temp.path()), before);

  // " 论语 " is trimmed before the existence check, so it finds the same document and asks about
  // "论语".
  ImportOutcome replaced = import(" 论语 ", "经部", true);
  EXPECT_EQ(replaced.message, Message::ImportSucceeded);
  // import cleared asked first, so this is the single question from the consenting call.
  EXPECT_EQ(asked, std::vector<std::string>{"论语"});
  EXPECT_EQ(read_bytes(corpus / u8"经部" / u8"论语.txt"), read_bytes(source));

  // Without anyone to ask, nothing is replaced.
  EXPECT_TRUE(lantaro::import_document(
                  corpus, ImportRequest{lantaro::path_to_utf8(source), "论语", "经部"}, nullptr)
                  .declined);
}

// Windows holds one entry per name compared without letter case, and a library copied from a
// Chinese Windows system may keep names in GB18030 bytes: either spelling is the existing entry,
// and a replaced document keeps its name.
TEST_F(LibraryEdit, NameInAnotherSpellingIsTheExistingEntry) {
  // The mixed-case file and the non-ASCII folder below test case folding beyond ASCII.
  temp.file("run/corpus/Abc.TXT", "old");
  // Matched later by "lǙ ā ωＭ жЁ", so case folding covers Latin with diacritics, Greek, full-width
  // and Cyrillic letters.
  temp.dir("run/corpus/Lǚ Ā Ωｍ Жё");
#ifndef _WIN32
  // Outside Windows a name can be raw GBK bytes, as in a library copied from a Chinese system.
  const fs::path gbk_document = corpus / fs::path(lantaro::encode_gbk(u"之乎.txt"));
  lantaro::testing::write_bytes(gbk_document, "old");
  fs::create_directory(corpus / fs::path(lantaro::encode_gbk(u"甲")));
  // The GBK-named file counts as "之乎.txt", so the user is asked, with the decoded name.
  EXPECT_TRUE(import("之乎", "").declined);
  EXPECT_EQ(asked, std::vector<std::string>{"之乎"});
  EXPECT_EQ(lantaro::create_library_directory(corpus, "甲", ""), Message::DirectoryFailed);
#endif
  auto before = snapshot(temp.path());
  EXPECT_TRUE(import("abc", "").declined);
  // The question shows the stored spelling "Abc", not the typed "abc".
  EXPECT_EQ(asked, std::vector<std::string>{"Abc"});
  // Directory creation refuses both: "ABC.txt" clashes with the document Abc.TXT, and the other
  // name with the existing folder in another case.
  for (const char* name : {"ABC.txt", "lǙ ā ωＭ жЁ"})
    EXPECT_EQ(lantaro::create_library_directory(corpus, name, ""), Message::DirectoryFailed)
        << name;
  EXPECT_EQ(snapshot(temp.path()), before);

  // Replacing writes into the existing entry and keeps its spelling Abc.TXT.
  EXPECT_EQ(import("aBC", "", true).relative_path, "Abc.TXT");
  EXPECT_EQ(read_bytes(corpus / "Abc.TXT"), read_bytes(source));
#ifndef _WIN32
  EXPECT_EQ(import("之乎", "", true).relative_path, "之乎.txt");
  EXPECT_EQ(read_bytes(gbk_document), read_bytes(source));
#endif
  // Only replacements happened, so the number of entries is unchanged.
  EXPECT_EQ(snapshot(temp.path()).size(), before.size());
}

// On each failure path the existing document keeps its bytes and no new file is left behind.
TEST_F(LibraryEdit, FailedCopyLeavesTheOldDocumentIntact) {
  auto before = snapshot(temp.path());
  // The chosen file vanished between choosing and importing.
  fs::path gone = temp.file("incoming/gone.txt", "soon gone");
  fs::remove(gone);
  ImportOutcome vanished =
      lantaro::import_document(corpus, ImportRequest{lantaro::path_to_utf8(gone), "论语", "经部"},
                               [](std::string_view) { return true; });
  EXPECT_EQ(vanished.message, Message::ImportFailed);
  EXPECT_EQ(snapshot(temp.path()), before);

  // The source is removed only after the user has said "yes" (while the question was open).
  fs::path fleeting = temp.file("incoming/fleeting.txt", "new");
  before = snapshot(temp.path());
  ImportOutcome fled = lantaro::import_document(
      corpus, ImportRequest{lantaro::path_to_utf8(fleeting), "论语", "经部"},
      [&](std::string_view) {
        fs::remove(fleeting);
        return true;
      });
  EXPECT_EQ(fled.message, Message::ImportFailed);
  // The callback itself deleted the source, so that file is the only expected difference.
  before.erase("incoming/fleeting.txt");
  EXPECT_EQ(snapshot(temp.path()), before);
  EXPECT_EQ(read_bytes(corpus / u8"经部" / u8"论语.txt"), "old bytes");

  // A directory of the document's name is never replaced.
  temp.dir("run/corpus/经部/目录.txt");
  before = snapshot(temp.path());
  // Consent does not let a document replace a directory of the same name.
  EXPECT_EQ(import("目录", "经部", true).message, Message::ImportFailed);
  EXPECT_EQ(snapshot(temp.path()), before);
}

// The copy succeeds but the file system refuses the final name: the temporary file must go too.
TEST_F(LibraryEdit, NameTheFileSystemRefusesLeavesNoTemporaryFileBehind) {
  auto before = snapshot(temp.path());
  // A 300-letter name, used both in a subfolder and at a top level whose corpus must first be
  // created.
  std::string too_long(300, 'a');
  EXPECT_EQ(import(too_long, "经部").message, Message::NameNotUsable);
  EXPECT_EQ(lantaro::create_library_directory(corpus, too_long, "经部"), Message::NameNotUsable);
  EXPECT_EQ(snapshot(temp.path()), before);
  // At the top level of a corpus folder that did not exist yet, it is not left behind either.
  fs::remove_all(corpus);
  before = snapshot(temp.path());
  EXPECT_EQ(import(too_long, "").message, Message::NameNotUsable);
  EXPECT_EQ(lantaro::create_library_directory(corpus, too_long, ""), Message::NameNotUsable);
  EXPECT_EQ(snapshot(temp.path()), before);
}

// A missing corpus folder is created only when the target is the top level; a nested location
// under it fails.
TEST_F(LibraryEdit, MissingCorpusFolderIsCreatedOnFirstChangeOnlyAtTheTopLevel) {
  fs::remove_all(corpus);
  auto before = snapshot(temp.path());
  EXPECT_EQ(import("新书", "经部").message, Message::ImportFailed);
  EXPECT_EQ(lantaro::create_library_directory(corpus, "子", "经部"), Message::DirectoryFailed);
  // A refused name does not leave a new corpus folder behind either.
  EXPECT_EQ(import("a/b", "").message, Message::NameNotUsable);
  EXPECT_EQ(snapshot(temp.path()), before);

  EXPECT_EQ(import("新书", "").message, Message::ImportSucceeded);
  EXPECT_EQ(read_bytes(corpus / u8"新书.txt"), read_bytes(source));
  fs::remove_all(corpus);
  // Directory creation also creates a missing corpus folder for a top-level name.
  EXPECT_EQ(lantaro::create_library_directory(corpus, "史部", ""), Message::DirectoryCreated);
  EXPECT_TRUE(fs::is_directory(corpus / u8"史部"));
}

// Directory creation checks an empty name first and then a missing parent. A new folder may not
// take the name of an existing folder, a document file or a document's display name, and a
// document may not take a folder's name even with consent.
TEST_F(LibraryEdit, DirectoryCreationChecksAndBothKinds) {
  auto before = snapshot(temp.path());
  EXPECT_EQ(lantaro::create_library_directory(corpus, "", std::nullopt),
            Message::EnterDirectoryName);
  EXPECT_EQ(lantaro::create_library_directory(corpus, "", ""), Message::EnterDirectoryName);
  EXPECT_EQ(lantaro::create_library_directory(corpus, "子部", std::nullopt),
            Message::ChooseParentDirectory);
  // An existing directory or document name: nothing changes.
  EXPECT_EQ(lantaro::create_library_directory(corpus, "经部", ""), Message::DirectoryFailed);
  EXPECT_EQ(lantaro::create_library_directory(corpus, "注疏", "经部"), Message::DirectoryFailed);
  EXPECT_EQ(lantaro::create_library_directory(corpus, "论语.txt", "经部"),
            Message::DirectoryFailed);
  // A folder and a document the tree would show under one name, in either order.
  EXPECT_EQ(lantaro::create_library_directory(corpus, "论语", "经部"), Message::DirectoryFailed);
  // 論語 differs from 论语 by code point, so it does not clash and is created, then removed to restore
  // the snapshot.
  EXPECT_EQ(lantaro::create_library_directory(corpus, "論語", "经部"), Message::DirectoryCreated);
  fs::remove(corpus / u8"经部" / u8"論語");
  EXPECT_EQ(import("注疏", "经部").message, Message::ImportFailed);
  EXPECT_EQ(import("注疏", "经部", true).message, Message::ImportFailed);
  EXPECT_EQ(snapshot(temp.path()), before);

  EXPECT_EQ(lantaro::create_library_directory(corpus, " 子部 ", ""), Message::DirectoryCreated);
  EXPECT_EQ(lantaro::create_library_directory(corpus, "十三经", "经部/注疏"),
            Message::DirectoryCreated);
  EXPECT_TRUE(fs::is_directory(corpus / u8"子部"));
  EXPECT_TRUE(fs::is_directory(corpus / u8"经部" / u8"注疏" / u8"十三经"));
  auto after = snapshot(temp.path());
  // Exactly the two new folders were added.
  EXPECT_EQ(after.size(), before.size() + 2);
}

// usable_name returns the trimmed name, or an empty optional when nothing remains; inner spaces
// and dots stay.
TEST(UsableName, KeepsInnerSpacesAndDropsOuterBlanks) {
  EXPECT_EQ(lantaro::usable_name(" 诗 经 "), "诗 经");
  EXPECT_EQ(lantaro::usable_name("a.b.c"), "a.b.c");
#ifndef _WIN32
  // usable_name alone accepts a name of only dots outside Windows, though import and directory
  // creation refuse it above.
  EXPECT_EQ(lantaro::usable_name("...."), "....");  // not a traversal, just dots
#endif
  EXPECT_FALSE(lantaro::usable_name("\xE3\x80\x80\t "));
}
