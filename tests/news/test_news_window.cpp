// The news window: layout, skin, and the title picture's drag, minimise and close, driven by
// real mouse events on the window (they reach whichever control lies on top).
#define QTEST_QPA_MOUSE_HANDLING
#include "Application.h"
#include "FTessavin.h"
#include "NewsTest.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>
#include <vector>

using namespace newstest;

namespace {

class NewsWindowTest : public NewsTest {
protected:
    void SetUp() override
    {
        NewsTest::SetUp();
        vcl::Application->CreateForm(fmTessavin);
        ASSERT_NE(fmTessavin, nullptr);
    }
    void Show()
    {
        fmTessavin->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fmTessavin));
        // The pointer starts 300 across and 36 down inside the window, turned into screen
        // coordinates by adding the window's position. The mouse helpers below depend on this and
        // on window, so each test that presses or moves the mouse calls Show first.
        pointer = fmTessavin->pos() + QPoint(300, 36); // on the visible title picture, below the text
        window = fmTessavin->windowHandle();
    }

    // The pointer, in screen coordinates; events go to the window at the pointer's place.
    QPoint Local() const { return pointer - fmTessavin->pos(); }
    // The press goes to the top-level window at Local(), so it reaches whichever child lies on top
    // there. shift becomes the event's keyboard modifiers.
    void Press(Qt::MouseButton button, Qt::KeyboardModifiers shift = {})
    {
        QTest::mousePress(window, button, shift, Local());
    }
    void Release(Qt::MouseButton button) { QTest::mouseRelease(window, button, {}, Local()); }
    // The pointer moves in screen coordinates and Local() is worked out again after any move of
    // the window. While a drag moves the window by the same delta, Local() stays unchanged: from
    // pos+(300,36), moving by (37,-21) moves the window by (37,-21), so Local() is still (300,36).
    void MoveBy(QPoint delta)
    {
        pointer += delta;
        QTest::mouseMove(window, Local());
    }
    // The delta is (pos + inWindow) - pointer, so afterwards Local() equals inWindow as long as
    // the window does not follow. For example, with pos (100,100), pointer (400,136) and inWindow
    // (40,30), the delta is (-260,-6).
    void MoveTo(QPoint inWindow) { MoveBy(fmTessavin->pos() + inWindow - pointer); }

    QPoint pointer;
    // Stays null until Show fetches the native window handle.
    QWindow *window = nullptr;
};

TEST_F(NewsWindowTest, OpensCentredAndFramelessWithTheGeometryAfterTheWidthChange)
{
    Show();
    EXPECT_EQ(fmTessavin->size(), QSize(555, 424));
    EXPECT_TRUE(fmTessavin->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(fmTessavin->windowTitle(), QStringLiteral("Torvane化工计算平台系统广播"));
    EXPECT_TRUE(fmTessavin->windowIcon().availableSizes().contains(QSize(32, 32)));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window is centred on the primary screen with integer halves. On a 1920x1080 screen at
    // the origin it sits at ((1920-555)/2, (1080-424)/2) = (682, 328).
    EXPECT_EQ(fmTessavin->pos(), QPoint(screen.left() + (screen.width() - 555) / 2,
                                        screen.top() + (screen.height() - 424) / 2));

    struct Row {
        const char *name;
        QRect bounds;
    };
    // geometry() is relative to each control's parent, so the bottom pictures with y 0 sit at the
    // top of their parent. BottomCenterImage, at 1024 wide, runs past the 555-pixel width, and
    // GetFTopLeftImage (0..80) overlaps GetFTopCenterImage by one column.
    const Row rows[] = {
        {"TopPanel", {0, 0, 555, 49}},          {"GetFTopLeftImage", {0, 0, 81, 49}},
        {"GetFTopCenterImage", {80, 0, 417, 49}}, {"GetFTopRightImage", {461, 0, 94, 49}},
        {"MinImage", {511, 5, 17, 19}},         {"CloseImage", {530, 5, 17, 19}},
        {"LeftImage", {0, 49, 10, 363}},        {"WebBrowser", {10, 49, 532, 363}},
        {"RightImage", {542, 49, 13, 363}},     {"BottomPanel", {0, 412, 555, 12}},
        {"BottomLeftImage", {0, 0, 10, 12}},    {"BottomCenterImage", {10, 0, 1024, 12}},
        {"BottomRightImage", {542, 0, 13, 12}},
    };
    for (const Row &row : rows) {
        // findChild searches all descendants by object name. The ASSERT ends the test at the first
        // control that is missing.
        auto *control = fmTessavin->findChild<QWidget *>(QLatin1String(row.name));
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_EQ(control->geometry(), row.bounds) << row.name;
    }
    // The form's member must be the same object as the child named WebBrowser, not a second view.
    EXPECT_EQ(fmTessavin->WebBrowser, fmTessavin->findChild<QWebEngineView *>("WebBrowser"));

    QLabel *label = fmTessavin->Label1;
    EXPECT_EQ(label->text(), QStringLiteral("Torvane化工计算平台新闻系统"));
    EXPECT_EQ(label->pos(), QPoint(204, 10));
    // Equal to sizeHint means the label is sized to fit its text rather than given fixed bounds.
    EXPECT_EQ(label->size(), label->sizeHint());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_FALSE(label->autoFillBackground());
}

// The byte layout of the skin files: baseline JFIF with three 8-bit components, and
// uncompressed 24-bit bitmaps.
TEST(NewsSkinFiles, HaveTheFormatsAndSizes)
{
    struct Row {
        const char *file;
        QSize size;
    };
    const Row jpegs[] = {
        {"GetFTopLeftImage.jpg", {81, 49}},    {"GetFTopCenterImage.jpg", {1024, 49}},
        {"GetFTopRightImage.jpg", {94, 49}},   {"LeftImage.jpg", {10, 800}},
        {"RightImage.jpg", {13, 800}},         {"BottomLeftImage.jpg", {10, 12}},
        {"BottomCenterImage.jpg", {1024, 12}}, {"BottomRightImage.jpg", {13, 12}},
    };
    // Reads a big-endian 16-bit value, the byte order of JPEG segment lengths and frame sizes.
    auto u16 = [](const QByteArray &d, int at) {
        return (uchar(d[at]) << 8) | uchar(d[at + 1]);
    };
    // Reads n bytes little-endian, as BMP and ICO fields are stored. The bytes 11 00 00 00 give
    // 17.
    auto le = [](const QByteArray &d, int at, int n) {
        quint32 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | uchar(d[at + i]);
        return v;
    };
    for (const Row &row : jpegs) {
        QFile file(QStringLiteral(":/skin/") + row.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << row.file;
        const QByteArray d = file.readAll();
        // The file must start with the start-of-image marker followed straight away by an APP0
        // segment.
        ASSERT_TRUE(d.startsWith("\xFF\xD8\xFF\xE0")) << row.file;
        // The APP0 identifier begins at byte 6, after the 2-byte SOI, the 2-byte APP0 marker and
        // its 2-byte length.
        EXPECT_EQ(d.mid(6, 5), QByteArray("JFIF\0", 5)) << row.file;
        int at = 2;
        bool frame = false;
        // Walks the segments from just after SOI. Each segment is FF, a marker byte and a
        // big-endian length that counts itself but not the marker, hence the step of 2 + length.
        // The walk stops at the first byte that is not FF or at the end of the data.
        while (at + 4 <= d.size() && uchar(d[at]) == 0xFF) {
            const int marker = uchar(d[at + 1]);
            // Markers C1 to CF are non-baseline frame types, except C4, C8 and CC, which are not
            // frames.
            if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                ADD_FAILURE() << row.file << ": not a baseline frame (marker " << marker << ")";
            // In a baseline frame header, precision is at +4, height at +5, width at +7 and the
            // component count at +9, so the QSize takes the width first. The loop breaks here,
            // before the scan data, which is not laid out as segments.
            if (marker == 0xC0) {
                frame = true;
                EXPECT_EQ(uchar(d[at + 4]), 8) << row.file;
                EXPECT_EQ(QSize(u16(d, at + 7), u16(d, at + 5)), row.size) << row.file;
                EXPECT_EQ(uchar(d[at + 9]), 3) << row.file;
                break;
            }
            at += 2 + u16(d, at + 2);
        }
        EXPECT_TRUE(frame) << row.file;
    }
    // The offsets are those of a 14-byte BMP file header followed by an info header: width at 18,
    // height at 22, bits per pixel at 28 and compression at 30.
    for (const char *name : {"MinImage.bmp", "CloseImage.bmp"}) {
        QFile file(QStringLiteral(":/skin/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray d = file.readAll();
        ASSERT_TRUE(d.startsWith("BM")) << name;
        EXPECT_EQ(le(d, 18, 4), 17u) << name;
        EXPECT_EQ(le(d, 22, 4), 19u) << name;
        EXPECT_EQ(le(d, 28, 2), 24u) << name;
        EXPECT_EQ(le(d, 30, 4), 0u) << name; // no compression
    }
    QFile icon(QStringLiteral(":/skin/Tessavin.ico"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    const QByteArray d = icon.readAll();
    // The icon directory holds its image count at 4 and its single 16-byte entry from 6: width,
    // height and colour count in bytes 6 to 8, and bits per pixel at 12. The image header read at
    // 22 + 14 assumes the image data follows that one entry directly.
    EXPECT_EQ(le(d, 4, 2), 1u); // one image
    EXPECT_EQ(QSize(uchar(d[6]), uchar(d[7])), QSize(32, 32));
    EXPECT_EQ(uchar(d[8]), 16);       // colours
    EXPECT_EQ(le(d, 12, 2), 4u);      // bits per pixel, in the directory
    EXPECT_EQ(le(d, 22 + 14, 2), 4u); // and in the image itself
    EXPECT_EQ(QImage(QStringLiteral(":/skin/Tessavin.ico")).size(), QSize(32, 32));
}

// Each picture shows from its control's top-left corner, unscaled and clipped, wherever
// nothing lies above it; the buttons let the title strip show through their key colour.
TEST_F(NewsWindowTest, PicturesAreDrawnUnscaledFromTheTopLeftAndButtonsAreTransparent)
{
    Show();
    // The whole form is rendered off screen and converted to RGB32 so that pixel values compare
    // directly with the pictures.
    const QImage shot = fmTessavin->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(555, 424));

    // A later sibling lies above an earlier one.
    auto covered = [](QWidget *control, QPoint inParent) {
        // Only later siblings of the same parent are checked. Controls in other branches of the
        // widget tree are not counted as covering.
        const QObjectList &siblings = control->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size(); ++i)
            if (auto *w = qobject_cast<QWidget *>(siblings[i]); w && w->geometry().contains(inParent))
                return true;
        return false;
    };
    for (TImage *image : fmTessavin->findChildren<TImage *>()) {
        // Transparent pictures are skipped here and checked against the strip below them in the
        // second loop.
        if (image->Transparent())
            continue;
        const std::string name = image->objectName().toStdString();
        const QImage picture = image->Picture().toImage().convertToFormat(QImage::Format_RGB32);
        // The picture must cover the whole control so that picture.pixel(x, y) stays in range.
        // BottomCenterImage, for one, is 1024x12 in both.
        ASSERT_TRUE(picture.rect().contains(image->rect())) << name;
        int compared = 0;
        int differing = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x) {
                const QPoint inParent = image->mapTo(image->parentWidget(), QPoint(x, y));
                // Pixels clipped by the parent (BottomCenterImage beyond x 555) and pixels under a
                // later sibling are left out of the comparison.
                if (!image->parentWidget()->rect().contains(inParent) || covered(image, inParent))
                    continue;
                ++compared;
                differing += shot.pixel(image->mapTo(fmTessavin, QPoint(x, y))) != picture.pixel(x, y);
            }
        // At least one pixel must have been compared, so a fully hidden picture cannot pass
        // without any check.
        EXPECT_GT(compared, 0) << name;
        EXPECT_EQ(differing, 0) << name;
    }

    // The buttons lie on GetFTopRightImage, so their see-through pixels must show this strip. For
    // MinImage at (511,5), its pixel (0,0) is form pixel (511,5), which is strip pixel (50,5)
    // given the strip at x 461.
    const QImage strip = fmTessavin->GetFTopRightImage->Picture().toImage().convertToFormat(
        QImage::Format_RGB32);
    for (TImage *button : {fmTessavin->MinImage, fmTessavin->CloseImage}) {
        const QImage bitmap = QImage(QStringLiteral(":/skin/") + button->objectName() + ".bmp")
                                  .convertToFormat(QImage::Format_RGB32);
        // The key colour is taken from the bitmap's bottom-left pixel, and every pixel of that
        // colour must show the strip.
        const QRgb key = bitmap.pixel(0, bitmap.height() - 1);
        int seeThrough = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 17; ++x) {
                const QPoint form = button->mapTo(fmTessavin, QPoint(x, y));
                const QRgb expected = bitmap.pixel(x, y) == key
                                          ? strip.pixel(form - fmTessavin->GetFTopRightImage->pos())
                                          : bitmap.pixel(x, y);
                seeThrough += bitmap.pixel(x, y) == key;
                ASSERT_EQ(shot.pixel(form), expected) << button->objectName().toStdString() << " at "
                                                      << x << "," << y;
            }
        // The bitmap must contain at least one pixel of the key colour, so the see-through path is
        // really tested.
        EXPECT_GT(seeThrough, 0);
    }
}

// This test does not call Show: tooltip and cursor are read from the controls without any mouse
// events.
TEST_F(NewsWindowTest, ButtonsShowTheirHintAndAHandCursor)
{
    struct Row {
        TImage *button;
        const char *hint;
    };
    for (const Row &row : {Row{fmTessavin->MinImage, "最小化"}, Row{fmTessavin->CloseImage, "关闭"}}) {
        EXPECT_EQ(row.button->toolTip(), QString::fromUtf8(row.hint));
        EXPECT_EQ(row.button->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST_F(NewsWindowTest, DragWithAnyButtonAndModifierMovesTheWindowByThePointersOffset)
{
    Show();
    // Three buttons times four modifier sets give twelve drags, each starting where the previous
    // one left the window.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        for (Qt::KeyboardModifiers shift : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                            Qt::KeyboardModifiers(Qt::ControlModifier),
                                            Qt::KeyboardModifiers(Qt::AltModifier)}) {
            SCOPED_TRACE(testing::Message() << "button " << button << ", shift " << shift.toInt());
            const QPoint start = fmTessavin->pos();
            const QPoint grab = Local();
            Press(button, shift);
            EXPECT_TRUE(Dragging);
            MoveBy({37, -21});
            MoveBy({-5, 12});
            // The two moves add up to (37-5, -21+12) = (32,-9), so the window moves by the whole
            // offset of the pointer.
            EXPECT_EQ(fmTessavin->pos(), start + QPoint(32, -9));
            EXPECT_EQ(Local(), grab) << "the grabbed point stays under the pointer";
            Release(button);
            EXPECT_FALSE(Dragging);
            // After the release, a further move must leave the window where it is. The move back
            // returns the pointer to the grabbed point for the next combination.
            MoveBy({15, 15});
            EXPECT_EQ(fmTessavin->pos(), start + QPoint(32, -9)) << "moved after the release";
            MoveBy({-15, -15});
        }
    }
}

TEST_F(NewsWindowTest, EachMoveGoesHorizontallyFirstAndNothingKeepsTheWindowOnTheScreen)
{
    Show();
    std::vector<QPoint> places;
    // Records the position carried by each Move event of the form. Returning false lets the event
    // pass on unchanged.
    struct Recorder : QObject {
        std::vector<QPoint> *places;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Move)
                places->push_back(static_cast<QWidget *>(watched)->pos());
            return false;
        }
    } recorder;
    recorder.places = &places;
    fmTessavin->installEventFilter(&recorder);

    const QPoint start = fmTessavin->pos();
    Press(Qt::LeftButton);
    MoveBy({20, 30});
    // One pointer move yields two window moves, x and then y. From (682,328), a move by (20,30)
    // gives (702,328) and then (702,358).
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], start + QPoint(20, 0));
    EXPECT_EQ(places[1], start + QPoint(20, 30));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The x delta takes the window to -400, off the left edge, and y goes a full screen height
    // further down. The expected position shows that neither is clamped.
    MoveBy({-start.x() - 20 - 400, screen.height()});
    EXPECT_EQ(fmTessavin->pos(), QPoint(-400, start.y() + 30 + screen.height()));
    Release(Qt::LeftButton);
}

TEST_F(NewsWindowTest, NoMoveWithoutAPressAndAReleaseEndsTheDragWhileAnotherButtonIsHeld)
{
    Show();
    const QPoint start = fmTessavin->pos();
    MoveBy({10, 10});
    MoveBy({-20, 5});
    EXPECT_EQ(fmTessavin->pos(), start);
    EXPECT_FALSE(Dragging);

    // With both buttons held, releasing the right one ends the drag although the left one is still
    // down.
    Press(Qt::LeftButton);
    Press(Qt::RightButton);
    Release(Qt::RightButton);
    EXPECT_FALSE(Dragging);
    MoveBy({25, 25});
    EXPECT_EQ(fmTessavin->pos(), start) << "the left button is still held, but the drag ended";
    Release(Qt::LeftButton);
}

TEST_F(NewsWindowTest, ASecondPressTakesOnlyTheNewGrabPoint)
{
    Show();
    const QPoint start = fmTessavin->pos();
    // The handlers are called directly with coordinates local to the picture. The second press
    // replaces the grab point with (150,30) and does not move the window.
    fmTessavin->GetFTopCenterImageMouseDown(Qt::LeftButton, {}, 100, 20);
    fmTessavin->GetFTopCenterImageMouseDown(Qt::RightButton, Qt::ShiftModifier, 150, 30);
    EXPECT_TRUE(Dragging);
    EXPECT_EQ(QPoint(GrabX, GrabY), QPoint(150, 30));
    EXPECT_EQ(fmTessavin->pos(), start);
    // The window moves by the pointer's offset from the grab point: (160-150, 25-30) = (10,-5).
    fmTessavin->GetFTopCenterImageMouseMove({}, 160, 25);
    EXPECT_EQ(fmTessavin->pos(), start + QPoint(10, -5));
    // A release of any button, at any place, ends the drag.
    fmTessavin->GetFTopCenterImageMouseUp(Qt::MiddleButton, {}, 0, 0);
    EXPECT_FALSE(Dragging);
}

TEST_F(NewsWindowTest, PressesOnTheOtherTitlePicturesStartNoDrag)
{
    Show();
    const QPoint start = fmTessavin->pos();
    const QPoint label = fmTessavin->Label1->geometry().center();
    // The points lie on the left picture ((78,10) is left of the centre picture's x 80), the right
    // picture, the label, MinImage (511..527) and CloseImage (530..546).
    for (QPoint at : {QPoint(40, 30), QPoint(78, 10), QPoint(470, 40), label, QPoint(519, 14),
                      QPoint(538, 14)}) {
        SCOPED_TRACE(testing::Message() << "press at " << at.x() << "," << at.y());
        MoveTo(at);
        Press(Qt::LeftButton);
        EXPECT_FALSE(Dragging);
        // After the pointer moves onto the centre picture, the window must still stay, since the
        // press was not on that picture. The release then happens at (330,70), away from the
        // pressed control.
        MoveTo({300, 40});
        MoveBy({30, 30});
        EXPECT_EQ(fmTessavin->pos(), start);
        Release(Qt::LeftButton);
        EXPECT_TRUE(fmTessavin->isVisible());
        EXPECT_FALSE(fmTessavin->isMinimized());
    }
}

TEST_F(NewsWindowTest, TheMinimisePictureMinimisesTheApplication)
{
    Show();
    // The centre of (511,5,17,19) is ((511+527)/2, (5+23)/2) = (519,14).
    MoveTo(fmTessavin->MinImage->geometry().center());
    Press(Qt::LeftButton);
    Release(Qt::LeftButton);
    EXPECT_TRUE(fmTessavin->isMinimized());
    // After minimising, the form must still be the application's main form.
    EXPECT_EQ(vcl::Application->MainForm(), fmTessavin);
}

} // namespace
