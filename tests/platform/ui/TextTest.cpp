// Rich text: tags into styled runs, with the text itself left as the game set it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Text.h"

namespace Tarvio::Engine::testing {
namespace {

// Builds an expected run. The defaults equal the base style passed to the parser below, so a case
// spells out just what its tags change.
TextRun Style(const char* text, Color color = Color::White(), float size = 40, bool bold = false,
              bool italic = false) {
  TextRun r;
  r.text = text;
  r.color = color;
  r.fontSize = size;
  r.bold = bold;
  r.italic = italic;
  return r;
}

TEST(RichTextTest, TagsBecomeRuns) {
  // Hex channels are bytes over 255, so 80 becomes 128 / 255, about 0.502. Six digits leave alpha
  // at 1; eight carry it last.
  const Color gold{1, 0x80 / 255.0f, 0, 1};
  const Color half{1, 0, 0, 0x80 / 255.0f};
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  } cases[] = {
      {"plain", {Style("plain")}},
      {"", {}},
      {"<color=#FF8000>1.5k</color> Gold", {Style("1.5k", gold), Style(" Gold")}},
      {"<color=#ff000080>a</color>", {Style("a", half)}},
      {"<color=\"red\">r</color><color=blue>b</color>",
       {Style("r", Color::Red()), Style("b", Color::Blue())}},
      {"<b>Lvl.</b> <i>3</i>",
       {Style("Lvl.", Color::White(), 40, true), Style(" "),
        Style("3", Color::White(), 40, false, true)}},
      {"<size=60>big<size=50%>half</size></size>end",
       {Style("big", Color::White(), 60), Style("half", Color::White(), 30), Style("end")}},
      // Nested colours close innermost first; an unclosed tag runs to the end.
      {"<color=red>a<color=blue>b</color>c",
       {Style("a", Color::Red()), Style("b", Color::Blue()), Style("c", Color::Red())}},
      // Not tags: kept as text. A stray closing tag is dropped.
      {"1 < 2 > 0", {Style("1 < 2 > 0")}},
      {"<color=#GG0000>x</color>", {Style("<color=#GG0000>x")}},
      {"<sparkle>x", {Style("<sparkle>x")}},
      {"a</b>b", {Style("ab")}},
      {"<size=-3>x", {Style("<size=-3>x")}},
      {"<b>unterminated <", {Style("unterminated <", Color::White(), 40, true)}},
  };
  for (const Case& c : cases) {
    // The base is white, size 40, neither bold nor italic. A percentage size works on the
    // enclosing size, not on this base: 50% inside size 60 gives 30, not 20. A rejected opening
    // tag stays as text, yet its closing tag then has nothing to close and is dropped, as in the
    // #GG0000 case.
    TextRun base = Style("");
    EXPECT_EQ(ParseRichText(c.text, base), c.runs) << c.text;
  }
}

TEST(RichTextTest, LabelKeepsItsTextAndPlainTextShowsTagsAsWritten) {
  TextLabel label;
  Text plain;
  const std::string text = "<b>500</b> / 800";
  label.text(text);
  plain.text(text);
  EXPECT_EQ(label.text(), text);
  EXPECT_EQ(StripRichText(label.text()), "500 / 800");
  // The label splits into a bold "500" and a regular " / 800", while the plain text below stays
  // one run with its tags visible.
  ASSERT_EQ(label.Runs().size(), 2u);
  EXPECT_TRUE(label.Runs()[0].bold);
  ASSERT_EQ(plain.Runs().size(), 1u);
  EXPECT_EQ(plain.Runs()[0].text, text);
}

}  // namespace
}  // namespace Tarvio::Engine::testing
