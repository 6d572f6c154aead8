#include "notice_label/htlabel.h"
#include "platform/style.h"
#include "program_version.h"
#include "version.h"
#include "widgets/activityindicator.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QToolButton>

namespace {

// Searches direct children only, so a widget moved to another parent counts as missing, and two
// widgets with the same name under different parents, such as the two called BtnStart, are not
// confused. A missing child is reported by name, but null is still returned to the caller.
template <typename T = QWidget> T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST_F(WindowTest, CaptionAndApplicationTitle) {
    CreateWindow();
    EXPECT_EQ(Window->windowTitle(), QString::fromStdU16String(test::ProgramCaption()));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("베일게이트"));
    EXPECT_EQ(FrmStart->windowTitle(), Window->windowTitle());
    EXPECT_EQ(FrmVeilgate, Window.get());
}

TEST_F(WindowTest, LayoutAtItsDesignSizes) {
    CreateWindow();
    // The geometries below are whole pixels at scale 1, so on a scaled display the test stops
    // here.
    ASSERT_EQ(Window->devicePixelRatio(), 1.0);
    QWidget* panelMenu = Child(Window.get(), "PanelMenu");
    QWidget* panelMain = Child(Window.get(), "PanelMain");
    ASSERT_EQ(Child(panelMain, "FrmStart"), FrmStart);
    struct TCase {
        QWidget* Widget;
        QRect Geometry;
    };
    // Each rectangle is x, y, width, height relative to the widget's own parent, not to the
    // window. BtnConfig, for example, starts at x 65, exactly where the 65 pixels of BtnStart end.
    const TCase cases[] = {
        {panelMenu, {0, 0, 504, 41}},
        {Child(panelMenu, "BtnStart"), {0, 6, 65, 29}},
        {Child(panelMenu, "BtnConfig"), {65, 6, 65, 29}},
        {Child(panelMenu, "ImageLogo"), {392, 6, 99, 29}},
        {panelMain, {0, 41, 504, 400}},
        {FrmStart, {0, 0, 500, 373}},
        {FrmStart->LabelTitle, {8, 40, 484, 81}},
        {FrmStart->LabelContent, {8, 160, 484, 105}},
        {FrmStart->BtnStart, {168, 298, 163, 67}},
        {FrmStart->Indicator, {233, 314, 32, 32}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Widget->geometry(), c.Geometry) << c.Widget->objectName().toStdString();

    EXPECT_EQ(Window->size(), QSize(504, 442));
    EXPECT_EQ(Window->minimumSize(), Window->maximumSize()); // fixed size
    EXPECT_FALSE(Window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The indicator's centre lies on the toggle's within two pixels, and above it.
    const QPointF indicator = QRectF(FrmStart->Indicator->geometry()).center();
    // With the design sizes, the indicator's centre is (249, 330) and the toggle's (249.5, 331.5).
    // The distance is 0.5 + 1.5 = 2.0, exactly the limit, so moving either one further apart by a
    // pixel fails. QRectF is used because QRect would round the half pixels away.
    const QPointF toggle = QRectF(FrmStart->BtnStart->geometry()).center();
    EXPECT_LE((indicator - toggle).manhattanLength(), 2.0);
    // Siblings are painted in the order of the child list, so the later one lies on top.
    EXPECT_GT(FrmStart->children().indexOf(FrmStart->Indicator),
              FrmStart->children().indexOf(FrmStart->BtnStart));
}

TEST_F(WindowTest, MenuStripShowsOnlyThePressedHomeTab) {
    CreateWindow();
    QWidget* panelMenu = Child(Window.get(), "PanelMenu");
    auto* home = Child<QToolButton>(panelMenu, "BtnStart");
    auto* config = Child<QToolButton>(panelMenu, "BtnConfig");
    EXPECT_EQ(home->text(), QStringLiteral("처음화면"));
    EXPECT_EQ(config->text(), QStringLiteral("환경설정"));
    EXPECT_TRUE(home->isChecked());
    EXPECT_TRUE(home->isEnabled());
    EXPECT_FALSE(config->isVisible());
    EXPECT_FALSE(config->isEnabled());

    // The tab is already checked; another click must neither release it nor start a switch, which
    // would show up as an MTU pass.
    Click(home);
    EXPECT_TRUE(home->isChecked());
    EXPECT_THAT(MTUPasses, testing::IsEmpty());
}

// These windows have no configuration server, so the exchange puts up its failure notice.
TEST_F(WindowTest, StartPageBeginsSwitchedOffWithTheFailureNotice) {
    CreateWindow();
    EXPECT_EQ(FrmStart->LabelTitle->text(), QStringLiteral("Veilgate"));
    EXPECT_EQ(FrmStart->LabelContent->text(),
              QStringLiteral("<BR><BR><ALIGN CENTER><FONT COLOR=\"clRED\">서버에서 정보를 받지 "
                             "못했습니다.</FONT></ALIGN>"));
    EXPECT_DOUBLE_EQ(FrmStart->LabelContent->superSubScriptRatio(), 0.6666666666666666);
    EXPECT_EQ(Toggle(), ToggleOff);
    EXPECT_EQ(ToggleButton()->focusPolicy(), Qt::TabFocus);
    EXPECT_FALSE(Window->IsRun());
    // 200 is also the value handed to the MTU pass when the toggle is switched on without an
    // engine file.
    EXPECT_EQ(Window->MTUSize(), 200);
    EXPECT_TRUE(Window->GoodByeDPI_Option().empty());
    EXPECT_EQ(Window->GoodbyeDPI(), Folder.EngineText());
}

// The program runs as administrator (root): a link that the desktop user's shell cannot take
// is not opened by the program itself; the user is told, with the address.
TEST_F(WindowTest, ALinkIsOpenedByTheDesktopUsersShellOrNotAtAll) {
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "shell reachable" : "shell unreachable");
        Boxes.clear();
        std::vector<std::u16string> opened;
        CreateWindow([&](TVeilgateServices& services) {
            services.OpenAddress = [&](const std::u16string& address) {
                opened.push_back(address);
                return reachable;
            };
        });
        THTLabel* notice = FrmStart->LabelContent;
        notice->setText(QStringLiteral("<A HREF=\"https://example.org/a?b=%1\">자세히</A>"));
        QTest::mouseClick(Window->windowHandle(), Qt::LeftButton, {},
                          notice->mapTo(Window.get(), QPoint(4, 4)));
        EXPECT_EQ(opened, std::vector<std::u16string>{u"https://example.org/a?b=%1"});
        if (reachable) {
            EXPECT_TRUE(Boxes.empty());
            continue;
        }
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, QStringLiteral("베일게이트"));
        EXPECT_TRUE(Boxes[0].Text.startsWith(QStringLiteral("주소를 열 수 없습니다.")));
        EXPECT_TRUE(Boxes[0].Text.endsWith(QStringLiteral("\nhttps://example.org/a?b=%1")))
            << Boxes[0].Text.toStdString();
        EXPECT_EQ(Boxes[0].Icon, TBoxIcon::Warning);
        EXPECT_EQ(Boxes[0].Buttons, TBoxButtons::Ok);
    }
}

TEST_F(WindowTest, ArtworkIsShippedWithTheProgram) {
    CreateWindow();
    const QPixmap logo = Child<QLabel>(Child(Window.get(), "PanelMenu"), "ImageLogo")->pixmap();
    EXPECT_EQ(logo.size(), QSize(99, 29));
    EXPECT_TRUE(logo.hasAlphaChannel());
    EXPECT_TRUE(Window->windowIcon().availableSizes().contains(QSize(48, 48)));
}

TEST_F(WindowTest, DesktopFontIsFollowedExceptWhereAFontIsOwn) {
    CreateWindow();
    // The application font is shared by the whole process, so it is kept here and put back at the
    // end.
    const QFont saved = QApplication::font();
    QFont desktop(QStringLiteral("DejaVu Serif"));
    desktop.setPixelSize(17);
    QApplication::setFont(desktop);
    // Waiting runs the event loop, which lets the font change reach the window before the widgets
    // are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->font().pixelSize() == 17; }, 20000));

    QWidget* panelMenu = Child(Window.get(), "PanelMenu");
    for (QWidget* widget :
         {static_cast<QWidget*>(Window.get()), panelMenu, Child(panelMenu, "BtnStart"),
          static_cast<QWidget*>(FrmStart), static_cast<QWidget*>(FrmStart->BtnStart)}) {
        EXPECT_EQ(widget->font().family(), desktop.family()) << widget->objectName().toStdString();
        EXPECT_EQ(widget->font().pixelSize(), 17) << widget->objectName().toStdString();
    }
    // Widgets with a font of their own, which must keep both its size and its family while the
    // desktop font changes around them.
    struct TOwn {
        QWidget* Widget;
        int PixelSize;
    };
    for (const TOwn& own : {TOwn{Child(Window.get(), "PanelMain"), 11},
                            TOwn{FrmStart->LabelTitle, 59}, TOwn{FrmStart->LabelContent, 11}}) {
        EXPECT_EQ(own.Widget->font().pixelSize(), own.PixelSize)
            << own.Widget->objectName().toStdString();
        // Takes the first entry of the family list, or the single family name where the list is
        // empty, so a font set in either way passes.
        EXPECT_EQ(own.Widget->font().families().value(0, own.Widget->font().family()),
                  QStringLiteral("Tahoma"));
    }
    QApplication::setFont(saved);
}

TEST(Style, AppliedByNameOrReportedMissing) {
    std::vector<TMessageBox> boxes;
    // There is no fixture here, so the test installs its own recorder. It refers to the local
    // vector, which is why the previous shower has to be back before the test returns.
    const MessageBoxShower previous = SetMessageBoxShower([&](const TMessageBox& box) {
        boxes.push_back(box);
        return TBoxAnswer::Ok;
    });
    EXPECT_FALSE(TrySetStyle(QStringLiteral("Tablet Dark")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Text.contains(QStringLiteral("'Tablet Dark'")));
    // A style that cannot be found leaves the application's style sheet as it was, here empty.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    EXPECT_TRUE(TrySetStyle(QStringLiteral("Tablet Light")));
    // The count is still one from the failed attempt, so success put up no box.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    qApp->setStyleSheet(QString());
    SetMessageBoxShower(previous);
}

// Ticks when the test says, and only while it runs, as a timer does.
class TManualClock : public TFrameClock {
public:
    void Start(std::chrono::milliseconds interval, std::function<void()> tick) override {
        FInterval = interval;
        FTick = std::move(tick);
        FRunning = true;
    }
    void Stop() override { FRunning = false; }
    bool Running() const override { return FRunning; }

    void Tick(int times) {
        for (int i = 0; i < times && FRunning; ++i)
            FTick();
    }
    std::chrono::milliseconds Interval() const { return FInterval; }

private:
    bool FRunning = false;
    std::chrono::milliseconds FInterval{0};
    std::function<void()> FTick;
};

TEST(ActivityIndicator, AnimatesThroughItsFramesOnlyWhileAsked) {
    auto owned = std::make_unique<TManualClock>();
    TManualClock& clock = *owned;
    TActivityIndicator indicator(nullptr, std::move(owned));
    EXPECT_EQ(indicator.size(), QSize(32, 32));
    EXPECT_FALSE(indicator.Animate());
    EXPECT_FALSE(clock.Running());

    indicator.SetAnimate(true);
    EXPECT_TRUE(indicator.Animate());
    EXPECT_EQ(clock.Interval(), std::chrono::milliseconds(50));
    clock.Tick(2);
    EXPECT_EQ(indicator.FrameIndex(), 2);
    clock.Tick(TActivityIndicator::FrameCount - 1); // the last frame, then the first again
    EXPECT_EQ(indicator.FrameIndex(), 1);

    indicator.SetAnimate(false);
    EXPECT_FALSE(indicator.Animate());
    clock.Tick(10);
    indicator.repaint();
    EXPECT_EQ(indicator.FrameIndex(), 1);
}

// The program's clock is Qt's timer: it moves the frames on by itself while it runs.
TEST(ActivityIndicator, TheProgramsTimerMovesItOn) {
    TActivityIndicator indicator;
    indicator.SetAnimate(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator.FrameIndex() >= 2; }, 20000));
    indicator.SetAnimate(false);
    EXPECT_FALSE(indicator.Animate());
}

TEST(ActivityIndicator, FramesDrawDotsThatMove) {
    auto render = [](int frame) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        TActivityIndicator::PaintFrame(painter, frame, Qt::black);
        return image;
    };
    const QImage first = render(0);
    EXPECT_NE(first, render(10));
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QColor pixel = first.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(pixel.rgb() & 0xFFFFFF, 0u);
            }
        }
    EXPECT_GT(opaque, 0);
    EXPECT_LT(opaque, 32 * 32 / 4); // dots, with the button showing through around them
}

} // namespace
