#include "forms/frmstart.h"
#include "ink_bands.h"
#include "notice_label/htlabel.h"
#include "platform/style.h"
#include "widgets/activityindicator.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <cstdlib>
#include <qpa/qplatformnativeinterface.h>

namespace {

QString FourLineNotice() {
    QFile file(QString::fromUtf8(FOUR_LINE_NOTICE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FOUR_LINE_NOTICE;
    return QString::fromUtf8(file.readAll());
}

// The window drawn at a scale, as a screen of that scale shows it.
QImage Picture(QWidget& window, double scale) {
    QImage image((QSizeF(window.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    window.render(&image);
    return image;
}

// A notice of four lines with bold, italic, underlined, struck-out, sub- and superscript text,
// Hangul among Latin, as a reader sees it: four separate lines at every scale, their pitch
// growing with it.
TEST_F(WindowTest, TheNoticeKeepsItsLinesApartAtEveryScale) {
    // Qt's offscreen platform on Windows draws boxes for want of any font; the end-to-end test
    // looks at the Windows program's notice.
    if (QFontDatabase::families().isEmpty())
        GTEST_SKIP() << "this platform has no fonts";
    CreateWindow();
    FrmStart->LabelContent->setText(FourLineNotice());
    const NoticeInk reference = MeasureNoticeInk(Picture(*Window, 1));
    ASSERT_EQ(reference.bands.size(), 4u);
    for (double scale : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const NoticeInk ink = MeasureNoticeInk(Picture(*Window, scale));
        EXPECT_EQ(ink.bands.size(), 4u);
        EXPECT_NEAR(LinePitch(ink.bands), LinePitch(reference.bands) * scale, PitchTolerance);
    }
}

// Qt's offscreen platform with a second screen at twice the scale, right of the first, for
// the life of the object.
class TSecondScreen {
public:
    TSecondScreen() {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        FSet = reinterpret_cast<SetConfiguration>(
            native->nativeResourceForIntegration("setConfiguration"));
        const auto get = reinterpret_cast<GetConfiguration>(
            native->nativeResourceForIntegration("configuration"));
        if (!FSet || !get)
            return;
        FSaved = get(native);
        QJsonObject configuration = FSaved;
        QJsonArray screens = configuration.value(QStringLiteral("screens")).toArray();
        QJsonObject second = screens.at(0).toObject();
        second[QStringLiteral("name")] = QStringLiteral("scaled");
        second[QStringLiteral("x")] = second.value(QStringLiteral("width")).toInt();
        second[QStringLiteral("dpr")] = 2;
        screens.append(second);
        configuration[QStringLiteral("screens")] = screens;
        FSet(configuration, native);
    }
    ~TSecondScreen() {
        if (FSet)
            FSet(FSaved, QGuiApplication::platformNativeInterface());
    }
    QScreen* Screen() const {
        const QList<QScreen*> screens = QGuiApplication::screens();
        return screens.size() == 2 ? screens[1] : nullptr;
    }

private:
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    using GetConfiguration = QJsonObject (*)(QPlatformNativeInterface*);
    SetConfiguration FSet = nullptr;
    QJsonObject FSaved;
};

// Whether the picture holds a pixel of about that colour, as the solid middle of a glyph has.
bool Shows(const QImage& picture, const QColor& colour) {
    const auto near = [](int a, int b) { return std::abs(a - b) < 48; };
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (near(pixel.red(), colour.red()) && near(pixel.green(), colour.green()) &&
                near(pixel.blue(), colour.blue()))
                return true;
        }
    }
    return false;
}

// Ink of one colour on ground of the other.
bool Readable(const QImage& picture, const QColor& ink, const QColor& ground) {
    return Shows(picture, ink) && Shows(picture, ground);
}

struct TScheme {
    const char* Name;
    QColor Base, Text, Button, ButtonText, Highlight;
};

QPalette PaletteOf(const TScheme& scheme) {
    QPalette palette(scheme.ButtonText, scheme.Button, scheme.Button.lighter(150),
                     scheme.Button.darker(150), scheme.Button.darker(120), scheme.Text, scheme.Text,
                     scheme.Base, scheme.Button);
    palette.setColor(QPalette::ButtonText, scheme.ButtonText);
    palette.setColor(QPalette::Highlight, scheme.Highlight);
    return palette;
}

// The page, its title and notice, the toggle with its indicator and the menu's tab in the
// system's colours, whichever scheme the user has at the start or chooses while the window is
// open; the notice's own colours stay as the notice gives them.
TEST_F(WindowTest, TheWindowTakesTheSystemsColours) {
    const TScheme schemes[] = {
        {"high contrast black", Qt::black, Qt::white, Qt::black, Qt::yellow, Qt::cyan},
        {"dark", QColor(0x20, 0x20, 0x20), QColor(0xE0, 0xE0, 0xE0), QColor(0x38, 0x38, 0x38),
         QColor(0xF0, 0xF0, 0xF0), QColor(0x4C, 0xA0, 0xFF)},
        {"light", Qt::white, Qt::black, QColor(0xF0, 0xF0, 0xF0), Qt::black, QColor(0, 0x78, 0xD7)},
    };
    const QPalette system = QApplication::palette();
    QApplication::setPalette(PaletteOf(schemes[0]));
    ASSERT_TRUE(TrySetStyle(QStringLiteral("Tablet Light")));
    CreateWindow();
    FrmStart->LabelContent->setText(QStringLiteral("공지 text <FONT COLOR=clRed>빨강</FONT>"));
    const auto part = [this](QWidget* widget) {
        return Window->grab(QRect(widget->mapTo(Window.get(), QPoint()), widget->size())).toImage();
    };
    for (const TScheme& scheme : schemes) {
        SCOPED_TRACE(scheme.Name);
        QApplication::setPalette(PaletteOf(scheme));
        EXPECT_EQ(part(FrmStart).pixelColor(2, 2), scheme.Base);
        EXPECT_TRUE(Readable(part(FrmStart->LabelTitle), scheme.Text, scheme.Base));
        const QImage notice = part(FrmStart->LabelContent);
        EXPECT_TRUE(Readable(notice, scheme.Text, scheme.Base));
        EXPECT_TRUE(Shows(notice, Qt::red));
        EXPECT_TRUE(Readable(part(FrmStart->BtnStart), scheme.ButtonText, scheme.Base));
        EXPECT_TRUE(Readable(part(Window->BtnStart), scheme.Highlight, scheme.Button));
        // As while a switch runs: no caption, the indicator over the toggle.
        const QString caption = FrmStart->BtnStart->text();
        FrmStart->BtnStart->setText(QString());
        FrmStart->Indicator->show();
        EXPECT_TRUE(Readable(part(FrmStart->Indicator), scheme.ButtonText, scheme.Base));
        FrmStart->Indicator->hide();
        FrmStart->BtnStart->setText(caption);
    }
    QApplication::setPalette(system);
    qApp->setStyleSheet(QString());
}

// Moved to a screen of another scale, the window lays its notice out afresh, measured there.
TEST_F(WindowTest, TheNoticeIsLaidOutAgainOnAScreenOfAnotherScale) {
    CreateWindow();
    FrmStart->LabelContent->setText(FourLineNotice());
    Window->grab(); // laid out and painted at the first screen's scale
    const int serial = FrmStart->LabelContent->layoutSerial();
    const TSecondScreen second;
    ASSERT_NE(second.Screen(), nullptr) << "the offscreen platform took no second screen";
    Window->windowHandle()->setScreen(second.Screen());
    ASSERT_EQ(Window->screen(), second.Screen());
    EXPECT_NE(FrmStart->LabelContent->layoutSerial(), serial);
    // Where the platform keeps a window's scale on another screen (Qt 6.8's offscreen one
    // does), only the new layout shows.
    if (Window->devicePixelRatio() != 2.0)
        return;
    const NoticeInk ink = MeasureNoticeInk(Window->grab().toImage());
    EXPECT_EQ(ink.scale, 2.0);
    if (!QFontDatabase::families().isEmpty()) {
        EXPECT_EQ(ink.bands.size(), 4u);
    }
}

} // namespace
