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

TEST(Table, TextHasAHeaderRowAndJsonNamedFieldsEachWithItsOwnColumns) {
  Table table;
  table.columns = {{"序号", ""}, {"", "document"}, {"文本", "text"}, {"MI", "mi"}};
  table.rows = {{std::uint64_t{1}, std::string("a/b.txt"), std::string("之\t\"乎"), 2.5},
                {std::uint64_t{2}, std::string("c.txt"), std::string("也"), -0.125}};
  std::ostringstream text, json;
  {
    Printer out(text);
    print_table_text(out, table);
  }
  {
    Printer out(json);
    print_table_json(out, table);
  }
  EXPECT_EQ(text.str(), "序号\t文本\tMI\n1\t之\t\"乎\t2.5\n2\t也\t-0.125\n");
  EXPECT_EQ(json.str(),
            "[\n{\"document\":\"a/b.txt\",\"text\":\"之\\t\\\"乎\",\"mi\":2.5},\n"
            "{\"document\":\"c.txt\",\"text\":\"也\",\"mi\":-0.125}]");
}

}  // namespace
}  // namespace lantaro
