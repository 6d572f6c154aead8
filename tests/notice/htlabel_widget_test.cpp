#include "notice_label/htlabel.h"
#include "pixels.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A label on screen whose link text "MMMMMMMM" starts at its top-left corner.
class LinkLabel : public ::testing::Test {
protected:
    // May be called again within one test: text and opener are then replaced on the same label. A
    // failed ASSERT leaves only this function, not the calling test.
    void ShowLink(const QString& target) {
        label.resize(484, 105);
        label.setText(QStringLiteral("<A HREF=\"%1\">MMMMMMMM</A> after").arg(target));
        // The parameter hides the member of the same name, so the member has to be reached through
        // this.
        label.setLinkOpener([this](const QString& opened) { this->opened << opened; });
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    }

    THTLabel label;
    QStringList opened;
    const QPoint onLink{10, 5};
    // Far below the single line of text but still inside the 105 pixel high label, so the label
    // itself gets the event.
    const QPoint belowText{10, 90};
};

TEST_F(LinkLabel, LeftClickHandsOnlyWebAndMailTargetsToTheShell) {
    const struct {
        const char* target;
        bool opens;
    } cases[] = {
        {"https://example.com/a?b=1", true},    {"HTTP://example.com", true},
        {"mailto:operator@example.com", true},  {"file:///C:/Windows/System32/calc.exe", false},
        {"FILE://server/share/run.bat", false}, {"setup.exe", false},
        {"ftp://example.com/x", false},
    };
    for (const auto& c : cases) {
        // All cases share one fixture object, so a target opened by the case before would still be
        // in the list.
        opened.clear();
        ShowLink(QString::fromUtf8(c.target));
        QTest::mouseClick(&label, Qt::LeftButton, {}, onLink);
        // Comparing whole lists also proves that the click opens the link just once and that the
        // target arrives unchanged, with "HTTP" still in capitals.
        EXPECT_EQ(opened, c.opens ? QStringList{QString::fromUtf8(c.target)} : QStringList{})
            << c.target;
    }
}

TEST_F(LinkLabel, OnlyALeftClickOnLinkTextCounts) {
    ShowLink(QStringLiteral("https://example.com"));
    QTest::mouseClick(&label, Qt::RightButton, {}, onLink);
    QTest::mouseClick(&label, Qt::LeftButton, {}, belowText);
    // Press and release are sent apart: a press on the link must not count when the button comes
    // up elsewhere.
    QTest::mousePress(&label, Qt::LeftButton, {}, onLink);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, belowText);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LinkLabel, LinkUnderThePointerTurnsRedWithTheHandCursor) {
    ShowLink(QStringLiteral("https://example.com"));
    // Grabs the label anew at each call, so the same lambda sees the colours before, during and
    // after hovering. The crop stays in the corner where the link text begins.
    const auto linkPixels = [this](const std::function<bool(const QColor&)>& test) {
        return PixelsWhere(label.grab().toImage().copy(0, 0, 60, 20), test);
    };
    EXPECT_FALSE(linkPixels(IsBluish).isEmpty());
    EXPECT_TRUE(linkPixels(IsReddish).isEmpty());

    QTest::mouseMove(&label, onLink);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(linkPixels(IsReddish).isEmpty());
    EXPECT_TRUE(linkPixels(IsBluish).isEmpty());

    // Leaving the link has to undo both signs of hovering, the cursor and the colour.
    QTest::mouseMove(&label, belowText);
    EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(linkPixels(IsBluish).isEmpty());
}

TEST(THTLabelText, SettingTheTextReplacesWhatIsShown) {
    THTLabel label;
    label.resize(484, 105);
    label.setText(QStringLiteral("<FONT COLOR=clBlue>MMMM"));
    EXPECT_FALSE(PixelsWhere(label.grab().toImage(), IsBluish).isEmpty());
    label.setText(QStringLiteral("<FONT COLOR=clRed>MMMM"));
    EXPECT_EQ(label.text(), QStringLiteral("<FONT COLOR=clRed>MMMM"));
    const QImage image = label.grab().toImage();
    EXPECT_TRUE(PixelsWhere(image, IsBluish).isEmpty());
    EXPECT_FALSE(PixelsWhere(image, IsReddish).isEmpty());
}

TEST(THTLabelText, SuperSubScriptRatioSizesScriptText) {
    THTLabel label;
    label.resize(484, 105);
    EXPECT_DOUBLE_EQ(label.superSubScriptRatio(), 0.6666666666666666);
    // Only the script text is blue, so the height of the blue box is the height of its glyphs.
    label.setText(QStringLiteral("<SUP><FONT COLOR=clBlue>MMMM"));
    const int small = PixelsWhere(label.grab().toImage(), IsBluish).height();
    label.setSuperSubScriptRatio(2.0);
    const int large = PixelsWhere(label.grab().toImage(), IsBluish).height();
    // The ratio grows from 2/3 to 2, a factor of three; asking for more than two leaves room for
    // rounding of sizes and glyph edges. The text is not set again, so the new ratio alone must
    // cause a new layout.
    EXPECT_GT(large, 2 * small);
}

} // namespace
