/*
 * Reads the program's window the way a screen reader does, through Qt's accessibility interfaces,
 * and checks the roles, names, states and actions it finds there. Each test first has the fixture
 * create the window, some putting their own callbacks into its services to record what the window
 * asks for. The tests then change the notice or work the toggle and compare what the interfaces
 * report with the widgets' new state.
 */
#include "notice_label/htlabel.h"
#include "program_version.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QLabel>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A missing interface is recorded as a failure but still returned as null, since gtest's ASSERT
// macros cannot be used in a function that returns a value.
QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(interface, nullptr);
    return interface;
}

QString Name(QAccessibleInterface* interface) {
    return interface->text(QAccessible::Name);
}

TEST_F(WindowTest, WindowIsAWindowNamedByItsCaptionAndTheLogoHasAName) {
    CreateWindow();
    QAccessibleInterface* window = Accessible(Window.get());
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(Name(window), QString::fromStdU16String(test::ProgramCaption()));
    QAccessibleInterface* logo = Accessible(Window->ImageLogo);
    EXPECT_EQ(logo->role(), QAccessible::Graphic);
    EXPECT_EQ(Name(logo), QStringLiteral("베일게이트 로고"));
}

TEST_F(WindowTest, NoticeReadsItsVisibleTextInOrderWithItsLinksAsLinks) {
    std::vector<std::u16string> opened;
    CreateWindow([&](TVeilgateServices& services) {
        services.OpenAddress = [&](const std::u16string& address) {
            opened.push_back(address);
            return true;
        };
    });
    THTLabel* notice = FrmStart->LabelContent;
    // The name expected below follows from this markup: entities become their characters, text
    // coloured clNone is left out, and both <BR> and the raw line break start a new line. <ALIGN>
    // and <SUB> add nothing, so H<SUB>2</SUB>O reads as H2O.
    notice->setText(QStringLiteral(
        "<B>공지</B> 점검 &lt;안내&gt;<FONT COLOR=\"clNone\">숨김</FONT><BR>"
        "<ALIGN RIGHT>H<SUB>2</SUB>O <A HREF=\"https://example.org/a\">자세히</A>\n"
        "<A HREF=\"setup.exe\">파일</A> <A HREF=\"mailto:help@example.org\">문의</A>"));
    QAccessibleInterface* label = Accessible(notice);
    EXPECT_EQ(label->role(), QAccessible::StaticText);
    EXPECT_EQ(Name(label), QStringLiteral("공지 점검 <안내>\nH2O 자세히\n파일 문의"));

    ASSERT_EQ(label->childCount(), 3);
    const QString targets[] = {QStringLiteral("https://example.org/a"), QStringLiteral("setup.exe"),
                               QStringLiteral("mailto:help@example.org")};
    const QString texts[] = {QStringLiteral("자세히"), QStringLiteral("파일"),
                             QStringLiteral("문의")};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* link = label->child(i);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->role(), QAccessible::Link);
        EXPECT_EQ(Name(link), texts[i]);
        EXPECT_EQ(link->text(QAccessible::Description), targets[i]);
        EXPECT_EQ(link->parent(), label);
        EXPECT_EQ(label->indexOfChild(link), i);
        // An accessible rectangle is in screen coordinates, so its corner is mapped into the
        // notice before the two are compared.
        EXPECT_TRUE(notice->rect().contains(
            QRect(notice->mapFromGlobal(link->rect().topLeft()), link->rect().size())));
        // All three links are pressed, so setup.exe missing from the list below means it was
        // refused, not left out.
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // Only web and mail addresses go to the shell, as with a click.
    EXPECT_THAT(opened, ElementsAre(u"https://example.org/a", u"mailto:help@example.org"));

    // The id is taken while the link still exists. Afterwards only a lookup by id can tell that it
    // is gone without touching the old pointer.
    const QAccessible::Id old = QAccessible::uniqueId(label->child(0));
    notice->setText(QStringLiteral("새 공지"));
    EXPECT_EQ(Name(label), QStringLiteral("새 공지"));
    EXPECT_EQ(label->childCount(), 0);
    EXPECT_EQ(QAccessible::accessibleInterface(old), nullptr); // the old links are gone
}

// A screen reader may hold a link and ask for its place after the notice was laid out anew
// (UI Automation does): the link is no child any more, and asking must not touch it after it
// was let go.
TEST_F(WindowTest, ALinkHeldAcrossANewLayoutIsNoChild) {
    CreateWindow();
    THTLabel* notice = FrmStart->LabelContent;
    notice->setText(QStringLiteral("<A HREF=\"https://example.org/a\">자세히</A>"));
    QAccessibleInterface* label = Accessible(notice);
    ASSERT_EQ(label->childCount(), 1);
    QAccessibleInterface* held = label->child(0);
    const QAccessible::Id heldId = QAccessible::uniqueId(held);

    // The new notice again has one link in the same place, so matching by position alone would
    // wrongly find the held one at 0.
    notice->setText(QStringLiteral("<A HREF=\"https://example.org/b\">새 링크</A>"));
    EXPECT_EQ(label->indexOfChild(held), -1);
    EXPECT_EQ(QAccessible::accessibleInterface(heldId), nullptr);
    ASSERT_EQ(label->childCount(), 1);
    EXPECT_EQ(label->indexOfChild(label->child(0)), 0);
    EXPECT_EQ(Name(label->child(0)), QStringLiteral("새 링크"));
}

TEST_F(WindowTest, ToggleReportsItsStateAndTheBusySwitch) {
    std::vector<QAccessible::State> statesDuringPass;
    std::vector<QString> namesDuringPass;
    CreateWindow([&](TVeilgateServices& services) {
        // The pass runs in the middle of a toggle, the only time the busy state can be seen, so
        // state and name are copied here for the checks at the end.
        services.MTUPass = [&](int32_t) {
            QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(ToggleButton());
            statesDuringPass.push_back(toggle->state());
            namesDuringPass.push_back(Name(toggle));
        };
    });
    QAccessibleInterface* toggle = Accessible(ToggleButton());
    EXPECT_EQ(toggle->role(), QAccessible::Button);
    EXPECT_EQ(Name(toggle), QStringLiteral("실행하기"));
    EXPECT_TRUE(toggle->state().checkable);
    EXPECT_FALSE(toggle->state().checked);

    // Nothing waits between this action and the checks after it: the toggle must have finished its
    // work by the time doAction returns.
    toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(Toggle(), ToggleOn);
    EXPECT_EQ(Name(toggle), QStringLiteral("실행중"));
    EXPECT_TRUE(toggle->state().checked);
    EXPECT_FALSE(toggle->state().busy);
    EXPECT_FALSE(toggle->state().disabled);

    // Pressing has to switch the toggle just as the toggle action does; this second switch gives
    // the second recorded pass.
    toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Toggle(), ToggleOff);
    ASSERT_EQ(statesDuringPass.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(statesDuringPass[i].busy);
        EXPECT_TRUE(statesDuringPass[i].disabled);
        // During a pass the checked state is already the one being switched to: true in pass 0,
        // which turns it on, false in pass 1, which turns it off. The name still lags behind with
        // the old caption.
        EXPECT_EQ(statesDuringPass[i].checked, i == 0);
    }
    // The caption is empty while it works; what it said before is still heard.
    EXPECT_THAT(namesDuringPass, ElementsAre(QStringLiteral("실행하기"), QStringLiteral("실행중")));
}

} // namespace
