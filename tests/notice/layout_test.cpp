#include "fake_font.h"
#include "notice/layout.h"

#include <cstdio>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace notice;
using ::testing::ElementsAreArray;

namespace {

// Matches none of the colours the notices ask for, so "#102030" in an expectation means that the
// own colour is in force.
constexpr Rgb OwnColour{0x10, 0x20, 0x30};

// UTF-8 of texts within the Basic Multilingual Plane, which is all these tests use.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two bytes: U+00AE gives 0xC0 | 2 and 0x80 | 0x2E, which is C2 AE.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Three bytes of 4, 6 and 6 bits: U+C900 gives EC, A4 and 80, the first bytes expected
            // for the centred Korean text.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A missing colour becomes "none", so that the clNone case can be compared as text like the
// others.
std::string Hex(const std::optional<Rgb>& colour) {
    if (!colour) {
        return "none";
    }
    // Room for "#", six digits and the closing zero; each channel is one byte and so never needs
    // more than two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour->red, colour->green, colour->blue);
    return text;
}

// "x,y text points[B][I][U][S] #RRGGBB[ bg #RRGGBB][ link n]"
std::string Describe(const TextRun& run) {
    // The first operand has to be a std::string, since two plain literals picked by ?: cannot be
    // added. The order B, I, U, S is fixed, so bold italic at 8 points always reads "8BI".
    std::string flags = std::string(run.font.bold ? "B" : "") + (run.font.italic ? "I" : "") +
                        (run.font.underline ? "U" : "") + (run.font.strikeOut ? "S" : "");
    std::string text = std::to_string(run.rect.x) + "," + std::to_string(run.rect.y) + " " +
                       Utf8(run.text) + " " + std::to_string(run.font.points) + flags + " " +
                       Hex(run.colour);
    // Written only when present, so an expected line without "bg" also asserts that the run has no
    // background. The same holds for the link suffix below.
    if (run.background) {
        text += " bg " + Hex(run.background);
    }
    // A negative number marks a run outside any link; links count from 0 and index layout.links.
    if (run.link >= 0) {
        text += " link " + std::to_string(run.link);
    }
    return text;
}

// The one set-up behind all layout tests. Expected positions depend on these numbers: a change of
// width moves all centred and right-aligned text, and a change of height alters which lines and
// rules are dropped.
NoticeLayout LayOut(std::u16string_view notice) {
    FakeFontMetrics metrics;
    FakeSystemColours system;
    NoticeInput input;
    input.text = notice;
    input.width = 484;
    input.height = 105;
    input.own = Pen{FontSpec{u"Tahoma", 8}, OwnColour};
    // Script text of the 8 point own font comes out at 8 * 2/3 = 5.33, cut to 5 points.
    input.superSubScriptRatio = 0.6666666666666666;
    return LayOutNotice(input, metrics, system);
}

// Runs in drawing order, then rules as "rule y thickness".
std::vector<std::string> DescribeLayout(std::u16string_view notice) {
    const NoticeLayout layout = LayOut(notice);
    std::vector<std::string> lines;
    for (const TextRun& run : layout.runs) {
        lines.push_back(Describe(run));
    }
    // Rules come after all runs whatever their height in the box, so "a<HR>b" lists its rule
    // behind the text that stands below it.
    for (const HorizontalRule& rule : layout.rules) {
        // y is the top edge of the rule, counted up from the bottom of its line. In the first
        // line, 13 high, thickness 1 gives y 12 and thickness 3 gives y 10. After eight line
        // breaks the line spans 104 to 117: a rule of 1 would start at 116, outside the box, while
        // one of 20 starts at 97 and stays.
        lines.push_back("rule " + std::to_string(rule.y) + " " + std::to_string(rule.thickness));
    }
    return lines;
}

// One notice with its whole expected layout. The name says which rule of the markup the case pins
// down, including rules that differ from HTML.
struct LayoutCase {
    const char* name;
    std::u16string notice;
    // Compared as a complete list in order, so a surplus, missing or swapped run fails too.
    // Centring worked through: six characters of 8 pixels are 48 wide, (484 - 48) / 2 = 218, and
    // two empty lines of 13 put the text at y 26. Three bold characters are 27 wide, and (484 -
    // 27) / 2 = 228.5 is cut to 228.
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter; the
// name is more use in a report than the members' raw contents.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

// Holds no state: each case lays out its own notice from scratch, so no style or alignment carries
// over between cases.
class NoticeLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Mixed line heights follow from the font in force at the line's end. In the case opening with
// SIZE=4 the empty first line is 21 high, so "a" stands at y 21; </FONT> comes before that line
// ends, so the line takes only 13 and "b" stands at 34.
TEST_P(NoticeLayoutTest, LaysOutRunsAndRules) {
    EXPECT_THAT(DescribeLayout(GetParam().notice), ElementsAreArray(GetParam().expected));
}

// Own font: 8 points, characters 8 pixels wide (9 bold), lines 13 pixels high.
const LayoutCase TagCases[] = {
    {"the first notice: two empty lines, then blue text centred",
     u"<BR><BR><ALIGN CENTER><FONT COLOR=\"clBLUE\">\uC900\uBE44\uC911...</FONT></ALIGN>",
     {"218,26 \xEC\xA4\x80\xEB\xB9\x84\xEC\xA4\x91... 8 #0000FF"}},
    {"bold on and off, the position moves by each width",
     u"a<B>b</b>c",
     {"0,0 a 8 #102030", "8,0 b 8B #102030", "17,0 c 8 #102030"}},
    {"<br/> is a tag beginning with B: bold, no line break",
     u"a<br/>b",
     {"0,0 a 8 #102030", "8,0 b 8B #102030"}},
    {"italic, underline and strike-out, each closed by its first letter",
     u"<I>a</Italic><U>b</Under><S>c</S>d",
     {"0,0 a 8I #102030", "8,0 b 8U #102030", "16,0 c 8S #102030", "24,0 d 8 #102030"}},
    {"a name beginning with S but not SUP or SUB strikes out; any closing S ends it",
     u"<STRIKE>a</SUP>b<SPAN>c",
     {"0,0 a 8S #102030", "8,0 b 8 #102030", "16,0 c 8S #102030"}},
    {"superscript hangs from the top, subscript stands at the line's bottom, at 2/3 size",
     u"x<SUP>2</SUP>y<SUB>3</SUB>",
     {"0,0 x 8 #102030", "8,0 2 5 #102030", "13,0 y 8 #102030", "21,3 3 5 #102030"}},
    {"the closing S tag also ends strike-out begun before the superscript",
     u"<S>a<SUP>b</S>c",
     {"0,0 a 8S #102030", "8,0 b 5S #102030", "13,0 c 8 #102030"}},
    {"IN names indent; its closing tag is italic off; I names italic",
     u"<IT>ab<IND=40>c</IND>d",
     {"0,0 ab 8I #102030", "40,0 c 8I #102030", "48,0 d 8 #102030"}},
    {"an IND value that is not a whole number keeps the position",
     u"ab<IND=4x>c<IND=>d",
     {"0,0 ab 8 #102030", "16,0 c 8 #102030", "24,0 d 8 #102030"}},
    {"unknown tags and closing H do nothing",
     u"<P>a<HX>b</H><>c</>d",
     {"0,0 a 8 #102030", "8,0 b 8 #102030", "16,0 c 8 #102030", "24,0 d 8 #102030"}},
    {"SIZE n multiplies by n/2 dropping the fraction; </FONT> gives back the own size",
     u"<FONT SIZE=4>a<FONT SIZE=3>b</FONT>c",
     {"0,0 a 16 #102030", "16,0 b 24 #102030", "40,0 c 8 #102030"}},
    {"SIZE that is not a number counts as 2",
     u"<FONT SIZE=big>a<FONT SIZE=3>b",
     {"0,0 a 8 #102030", "8,0 b 12 #102030"}},
    {"a quote anywhere after SIZE makes the quoted text its value",
     u"<FONT SIZE=4 COLOR=\"clRed\">a",
     {"0,0 a 8 #FF0000"}},
    {"single quotes serve when there is no double quote; blanks around = are dropped",
     u"<FONT COLOR='clLime'>a<FONT COLOR=  clRed  >b",
     {"0,0 a 8 #00FF00", "8,0 b 8 #FF0000"}},
    {"COLOR is found inside BGCOLOR: the text takes the background colour too",
     u"<FONT BGCOLOR=\"clYellow\">a</FONT>b",
     {"0,0 a 8 #FFFF00 bg #FFFF00", "8,0 b 8 #102030"}},
    {"COLOR before BGCOLOR: each gets its own value; CLNONE ends the background",
     u"<FONT COLOR=clRed BGCOLOR=clYellow>a<FONT COLOR=clRed BGCOLOR=clNone>b",
     {"0,0 a 8 #FF0000 bg #FFFF00", "8,0 b 8 #FF0000"}},
    {"</FONT> restores the colour before the last opening font tag, no background",
     u"<FONT COLOR=clRed>a<FONT COLOR=clBlue BGCOLOR=clYellow>b</FONT>c</FONT>d",
     {"0,0 a 8 #FF0000", "8,0 b 8 #0000FF bg #FFFF00", "16,0 c 8 #FF0000", "24,0 d 8 #FF0000"}},
    {"a colour value that is neither name nor number keeps the colour in force",
     u"<FONT COLOR=clRed>a<FONT COLOR=clReddish>b<FONT BGCOLOR=\"clBluish\">c",
     {"0,0 a 8 #FF0000", "8,0 b 8 #FF0000", "16,0 c 8 #FF0000"}},
    {"character references in any case; &lt;B&gt; shows and changes no style",
     u"&AMP;&quot;&Reg;&copy;&trade;&euro;&nbsp;|&lt;B&GT;",
     {"0,0 &\"\xC2\xAE\xC2\xA9\xE2\x84\xA2\xE2\x82\xAC |<B> 8 #102030"}},
    {"references are replaced one after the other",
     u"&amp;lt;b&amp;gt;&amp;quot;",
     {"0,0 <b>\" 8 #102030"}},
    {"a < with no > on its line vanishes", u"a<b\nc>d", {"0,0 ab 8 #102030", "0,13 c>d 8 #102030"}},
    {"a < with a later > takes all text up to it",
     u"x <y and <B>z",
     {"0,0 x  8 #102030", "16,0 z 8 #102030"}},
    {"CR LF is no line break; LF, CR and <BR> in any case are",
     u"a\r\nb\nc\rd<br>e",
     {"0,0 ab 8 #102030", "0,13 c 8 #102030", "0,26 d 8 #102030", "0,39 e 8 #102030"}},
    {"<BR> must be written exactly so", u"a<BR >b", {"0,0 a 8 #102030", "8,0 b 8B #102030"}},
    {"an empty line is as high as the font in force; a line as high as the font at its end",
     u"<FONT SIZE=4>\na</FONT>\nb\n<FONT SIZE=4>c</FONT>\nd",
     {"0,21 a 16 #102030", "0,34 b 8 #102030", "0,47 c 16 #102030", "0,60 d 8 #102030"}},
    {"a line ending in subscript is as high as the small font",
     u"<SUB>a\nb",
     {"0,0 a 5 #102030", "0,10 b 5 #102030"}},
    {"right alignment ends at the box edge and carries over to the next lines",
     u"<ALIGN RIGHT>abc\nd</ALIGN>\ne",
     {"460,0 abc 8 #102030", "476,13 d 8 #102030", "476,26 e 8 #102030"}},
    {"centring drops half a pixel and measures the styled rest of the line",
     u"<ALIGN CENTER><B>abc</B>\nab<B>c",
     {"228,0 abc 8B #102030", "229,13 ab 8 #102030", "245,13 c 8B #102030"}},
    {"alignment within a line places the rest of the line; left keeps the position",
     u"ab<ALIGN RIGHT>cd\n<ALIGN CENTER>ef<ALIGN LEFT>g",
     {"0,0 ab 8 #102030", "468,0 cd 8 #102030", "234,13 ef 8 #102030", "250,13 g 8 #102030"}},
    {"a line too wide to centre starts at the left edge",
     u"<ALIGN CENTER>" + std::u16string(70, u'x'),
     {"0,0 " + std::string(70, 'x') + " 8 #102030"}},
    {"an align tag with neither CENTER nor RIGHT aligns left",
     u"<ALIGN RIGHT>a\n<ALIGN>b\n<ALIGN RIGHT>cd<IND=20><ALIGN LEFT>e",
     {"476,0 a 8 #102030", "0,13 b 8 #102030", "468,26 cd 8 #102030", "20,26 e 8 #102030"}},
    {"<HR> gets a line break; the rule lies along the bottom of its line",
     u"a<HR>b",
     {"0,0 a 8 #102030", "0,13 b 8 #102030", "rule 12 1"}},
    {"a rule with SIZE is that thick, and the text after it goes to a new line",
     u"<HR SIZE=3>b<HR size=x>",
     {"0,13 b 8 #102030", "rule 10 3", "rule 25 1"}},
    {"a rule on the last line that would lie below the box is left out",
     u"<BR><BR><BR><BR><BR><BR><BR><BR><HR>",
     {}},
    {"a thick rule on the last line that reaches up into the box stays",
     u"<BR><BR><BR><BR><BR><BR><BR><BR><HR SIZE=20>",
     {"rule 97 20"}},
    {"runs that start right of the box are cut; those reaching into it stay",
     u"<IND=484>a<IND=-8>bc<IND=480>de",
     {"-8,0 bc 8 #102030", "480,0 de 8 #102030"}},
    {"lines below the box are not laid out",
     u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10",
     {"0,0 1 8 #102030", "0,13 2 8 #102030", "0,26 3 8 #102030", "0,39 4 8 #102030",
      "0,52 5 8 #102030", "0,65 6 8 #102030", "0,78 7 8 #102030", "0,91 8 8 #102030",
      "0,104 9 8 #102030"}},
    {"link text is blue; the closing A tag gives back the font of the link's start",
     u"<B>a<A HREF=\"x\"><I>b</A>c",
     {"0,0 a 8B #102030", "9,0 b 8BI #0000FF link 0", "18,0 c 8B #102030"}},
    {"an A tag without HREF begins no link; a closing A with no link gives the own font",
     u"<A NAME=x>a<B><FONT SIZE=4 COLOR=clRed>b</A>c",
     {"0,0 a 8 #102030", "8,0 b 16B #FF0000", "25,0 c 8 #102030"}},
    {"a closing ALIGN tag ends a link as A does, and keeps the alignment",
     u"<ALIGN RIGHT><A HREF=x>a</ALIGN>b",
     {"468,0 a 8 #0000FF link 0", "476,0 b 8 #102030"}},
};

INSTANTIATE_TEST_SUITE_P(Tags, NoticeLayoutTest, ::testing::ValuesIn(TagCases));

// Where each run's cell lies: "text y height ascent", the ascent being its baseline's depth
// below the cell's top.
std::vector<std::string> DescribeCells(std::u16string_view notice) {
    std::vector<std::string> lines;
    for (const TextRun& run : LayOut(notice).runs) {
        lines.push_back(Utf8(run.text) + " " + std::to_string(run.rect.y) + " " +
                        std::to_string(run.rect.height) + " " + std::to_string(run.ascent));
    }
    return lines;
}

class NoticeCellTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NoticeCellTest, PlacesEachRunInTheCellOfTheFacesThatDrawIt) {
    EXPECT_THAT(DescribeCells(GetParam().notice), ElementsAreArray(GetParam().expected));
}

// Own face at 8 points: 11 above the baseline, 2 below; the Hangul face one more each way.
const LayoutCase CellCases[] = {
    {"a line drawn partly by the taller Hangul face is as high as its cell",
     u"a\n\uAC00b\nc",
     {"a 0 13 11",
      "\xEA\xB0\x80"
      "b 13 15 12",
      "c 28 13 11"}},
    {"text of one size shares the baseline of its line, italic and bold too",
     u"a<I>\uAC00</I><B>b</B>",
     {"a 0 15 12", "\xEA\xB0\x80 0 15 12", "b 0 15 12"}},
    {"text of another size hangs from the top in its own cell; the font at the end decides the "
     "line's height",
     u"<FONT SIZE=4>\uAC00</FONT>b\nc",
     {"\xEA\xB0\x80 0 23 20", "b 0 13 11", "c 13 13 11"}},
    {"subscript stands at the bottom of the line in its own cell",
     u"\uAC00<SUB>2</SUB>\nb",
     {"\xEA\xB0\x80 0 15 12", "2 5 10 8", "b 15 13 11"}},
    {"an empty line is as high as the font's own face", u"\n\uAC00", {"\xEA\xB0\x80 13 15 12"}},
};

INSTANTIATE_TEST_SUITE_P(Cells, NoticeCellTest, ::testing::ValuesIn(CellCases));

struct ColourCase {
    // Put between double quotes in the tag, so an empty value still gives a COLOR attribute, only
    // with nothing in it.
    const char* value;
    std::string expected; // colour of text that was red before the tag
};

class ColourValueTest : public ::testing::TestWithParam<ColourCase> {};

// Red is in force before the tested tag, so a value that is refused leaves "#FF0000". Numbers hold
// red in the lowest byte: "#FF0000" is blue, and 255 is red. 16777215 is the largest value three
// bytes hold; 16777216 is one too many and keeps the colour, as does -1.
TEST_P(ColourValueTest, SetsTextColour) {
    // Widens each char by itself, which is right for these values because they are all ASCII.
    const std::u16string value(GetParam().value, GetParam().value + strlen(GetParam().value));
    const NoticeLayout layout = LayOut(u"<FONT COLOR=clRed><FONT COLOR=\"" + value + u"\">x");
    // The first tag has no text of its own and makes no run. Stopping here also guards the index
    // in the next line.
    ASSERT_EQ(layout.runs.size(), 1u);
    EXPECT_EQ(Hex(layout.runs[0].colour), GetParam().expected);
}

const ColourCase ColourCases[] = {
    {"clRed", "#FF0000"},
    {"CLRED", "#FF0000"},
    {"#0000FF", "#FF0000"},
    {"#FF0000", "#0000FF"},
    {"$00FF00", "#00FF00"},
    {"255", "#FF0000"},
    {"16777215", "#FFFFFF"},
    {"clMoneyGreen", "#C0DCC0"},
    {"clskyblue", "#A6CAF0"},
    {"clCream", "#FFFBF0"},
    {"clMedGray", "#A0A0A4"},
    {"clNavy", "#000080"},
    {"clWindowText", "#D0AABB"},
    {"cl3DDkShadow", "#90AABB"},
    {"clActiveBorder", "#00AABB"},
    {"clDefault", "#102030"},
    {"clNone", "none"},
    {"red", "#FF0000"},
    {"#GG0000", "#FF0000"},
    {"16777216", "#FF0000"},
    {"-1", "#FF0000"},
    {"", "#FF0000"},
};

INSTANTIATE_TEST_SUITE_P(Values, ColourValueTest, ::testing::ValuesIn(ColourCases));

// The second link starts at 470 and its four characters would reach 502, so its area is cut to the
// 14 pixels left before the box edge at 484.
TEST(NoticeLinks, CarryTargetsAndTheAreasOfTheirTextInsideTheBox) {
    const NoticeLayout layout =
        LayOut(u"<A HREF=\"HTTPS://Example.COM/Path\">go</A> or <IND=470><A HREF='mailto:x'>mail");
    ASSERT_EQ(layout.links.size(), 2u);
    // The target keeps its capitals, unlike tag and colour names, whose case does not matter.
    EXPECT_EQ(layout.links[0].target, u"HTTPS://Example.COM/Path");
    EXPECT_THAT(layout.links[0].areas, ElementsAreArray({Rect{0, 0, 16, 13}}));
    EXPECT_EQ(layout.links[1].target, u"mailto:x");
    EXPECT_THAT(layout.links[1].areas, ElementsAreArray({Rect{470, 0, 14, 13}}));

    // Areas include their left and top edges but not their right and bottom ones: x 15 and y 12
    // still hit the 16 by 13 area, x 16 and y 13 miss it and give -1. 483 is the last column of
    // the box.
    EXPECT_EQ(LinkAt(layout, 0, 0), 0);
    EXPECT_EQ(LinkAt(layout, 15, 12), 0);
    EXPECT_EQ(LinkAt(layout, 16, 5), -1);
    EXPECT_EQ(LinkAt(layout, 5, 13), -1);
    EXPECT_EQ(LinkAt(layout, 483, 3), 1);
}

TEST(NoticeLinks, ALinkOverSeveralLinesIsOneLinkWithAnAreaPerRun) {
    const NoticeLayout layout = LayOut(u"<A HREF=x>ab\ncd</A><A HREF=y>e");
    ASSERT_EQ(layout.links.size(), 2u);
    // The line break splits the text into two runs, each with its own area, but the link keeps one
    // entry; the next one therefore follows at index 1.
    EXPECT_THAT(layout.links[0].areas, ElementsAreArray({Rect{0, 0, 16, 13}, Rect{0, 13, 16, 13}}));
    EXPECT_EQ(layout.links[1].target, u"y");
}

// Hovering is not part of the layout: RunColour takes the number of the hovered link and compares
// it with the run's own, so a pointer move needs no new layout. -1 stands for no hovered link.
TEST(NoticeLinks, TheHoveredLinkShowsRedAndOthersKeepTheirColour) {
    const NoticeLayout layout = LayOut(u"<A HREF=x>a</A><A HREF=y>b</A>c");
    ASSERT_EQ(layout.runs.size(), 3u);
    EXPECT_EQ(RunColour(layout.runs[0], 1), Blue);
    EXPECT_EQ(RunColour(layout.runs[1], 1), Red);
    // Text outside a link keeps its colour even while some link is hovered.
    EXPECT_EQ(RunColour(layout.runs[2], 1), OwnColour);
    EXPECT_EQ(RunColour(layout.runs[1], -1), Blue);
}

} // namespace
