/*
 * Tests the CLI printing helpers: json_string escaping, the JSON form of one search item, and
 * tables printed as tab-separated text or as JSON. Each output is compared as an exact string.
 */
#include "cli/printer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lantaro {
namespace {

TEST(JsonString, EscapesWhatJsonRequires) {
  EXPECT_EQ(json_string(u"a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(json_string(u"\r\n\t\x01\x1f"), "\"\\r\\n\\t\\u0001\\u001f\"");
  EXPECT_EQ(json_string(u"学/\U00020000"), "\"学/\U00020000\"");
  EXPECT_EQ(json_string(std::u16string(1, char16_t(0xD800))), "\"\uFFFD\"");
  EXPECT_EQ(json_string(std::string_view("论语")), "\"论语\"");
}

// Every length from 1 to 40, every position and four special characters are checked against an
// expected string built character by character.
TEST(JsonString, EscapesAtEveryPlaceOfLongTexts) {
  // Long texts are scanned several characters at a time: an escape at any place, before,
  // inside or after a full step, and characters just past the escaped range.
  for (std::size_t length = 1; length <= 40; ++length)
    for (std::size_t at = 0; at < length; ++at)
      for (char16_t special : {u'"', u'\\', u'\x1f', u'\n'}) {
        std::u16string text(length, u'学');
        // Puts a space just after the escape, wrapping to index 0 at the end. When the length is
        // 1, (0 + 1) % 1 is 0, so the special character then overwrites it.
        text[(at + 1) % length] = u' ';  // 0x20: needs nothing
        text[at] = special;
        std::string expected = "\"";
        for (std::size_t i = 0; i < length; ++i) {
          if (i != at) {
            expected += text[i] == u' ' ? " " : "学";
            continue;
          }
          expected += special == u'"'    ? "\\\""
                      : special == u'\\' ? "\\\\"
                      : special == u'\n' ? "\\n"
                                         : "\\u001f";
        }
        expected += '"';
        ASSERT_EQ(json_string(text), expected) << length << " " << at;
      }
}

// The expected item starts with ",\n" and escapes both the relative path and the text. The
// citation is escaped the same way and joined inside the text's quotes, which is why its own outer
// quotes are cut off with substr.
TEST(SearchItemPrinter, EscapesTheItemsTextAndTheDocumentsNameInJson) {
  // A file name on Linux may hold a quote or a tab; it ends every item's text as its citation.
  Document document;
  document.relative_path = "a\"b.txt";
  document.display_name = u"a\"\tb";
  ResultItem item(0, 0, 3, 1, 1);
  const std::u16string_view span = u"x\\之";
  std::ostringstream stream;
  Printer printer(stream);
  SearchItemPrinter items(printer, true);
  std::string formatted;
  items.format(document, {&item, 1}, {&span, 1}, formatted);
  const std::string citation = json_string(citation_suffix(document.display_name));
  EXPECT_EQ(formatted,
            ",\n{\"document\":\"a\\\"b.txt\",\"start\":1,\"length\":1,\"text\":\"x\\\\之" +
                citation.substr(1, citation.size() - 2) + "\"}");
}

// In text, a column with an empty header is left out, while tab, CR and LF inside a value become
// spaces. In JSON, a column with an empty key is left out and those characters are escaped. Each
// Printer is destroyed before its stream is read.
TEST(Table, TextHasAHeaderRowAndJsonNamedFieldsEachWithItsOwnColumns) {
  Table table;
  table.columns = {{"序号", ""}, {"", "document"}, {"文本", "text"}, {"MI", "mi"}};
  table.rows = {{std::uint64_t{1}, std::string("a/b.txt"), std::string("之\t\"乎"), 2.5},
                {std::uint64_t{2}, std::string("c.txt"), std::string("也\r\n"), -0.125}};
  std::ostringstream text, json;
  {
    Printer out(text);
    print_table_text(out, table);
  }
  {
    Printer out(json);
    print_table_json(out, table);
  }
  EXPECT_EQ(text.str(), "序号\t文本\tMI\n1\t之 \"乎\t2.5\n2\t也  \t-0.125\n");
  EXPECT_EQ(json.str(),
            "[\n{\"document\":\"a/b.txt\",\"text\":\"之\\t\\\"乎\",\"mi\":2.5},\n"
            "{\"document\":\"c.txt\",\"text\":\"也\\r\\n\",\"mi\":-0.125}]");
}

// Whole numbers print without a decimal point, other values with the shortest digits that read
// back the same (0.3333333333333333). Very small or large values use exponent form with two
// exponent digits: 1e-07, 3e+20.
TEST(Table, NumbersReadAsASpreadsheetShowsThem) {
  Table table;
  table.columns = {{"n", "n"}};
  for (double n : {500000.0, 1e6, 0.0, 0.3, 1.0 / 3, -2.5e-4, 1e-7, 3e20})
    table.rows.push_back({n});
  std::ostringstream text;
  {
    Printer out(text);
    print_table_text(out, table);
  }
  EXPECT_EQ(text.str(), "n\n500000\n1000000\n0\n0.3\n0.3333333333333333\n-0.00025\n1e-07\n3e+20\n");
}

}  // namespace
}  // namespace lantaro
