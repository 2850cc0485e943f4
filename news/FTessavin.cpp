/*
 * Builds the borderless news window in code and handles its few interactions. Skin pictures from
 * the compiled-in resources frame a web view on four sides. AlignControls applies the alignment
 * set on each piece once everything is built, and again on every resize. Dragging the middle title
 * picture moves the window through three globals, set when a button goes down and cleared when it
 * comes up; two small pictures minimise and close. The web engine is checked before its view is
 * made, and the view then loads the news page address.
 */
#include "FTessavin.h"

#include "Application.h"
#include "Controls.h"
#include "Form.h"
#include "WebEngineCheck.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdlib>

#ifndef TESSAVIN_DEFAULT_NEWS_SERVER
#define TESSAVIN_DEFAULT_NEWS_SERVER "http://news.example.com"
#endif

TfmTessavin *fmTessavin = nullptr;
// Shared by the three mouse handlers: GrabX and GrabY hold the press point in the title picture's
// coordinates.
bool Dragging = false;
int GrabX = 0;
int GrabY = 0;

std::string NewsPageAddress()
{
    std::string server = TESSAVIN_DEFAULT_NEWS_SERVER;
    // An unset or empty variable leaves the built-in default in place.
    if (const char *setting = std::getenv("TESSAVIN_NEWS_SERVER"); setting && *setting)
        server = setting;
    // Trailing slashes are stripped so the join has exactly one: a server ending in two slashes
    // loses both before the fixed path is appended.
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server + "/Tessavin/Vorn_Pop.htm";
}

// Kept outside the anonymous namespace because Q_INIT_RESOURCE has to be used from the global
// namespace.
static void InitSkin()
{
    Q_INIT_RESOURCE(skin);
}

namespace {

// A name missing from the resources gives a null QImage rather than an error.
QImage Skin(const char *name)
{
    return QImage(QStringLiteral(":/skin/") + QLatin1String(name));
}

TImage *NewImage(QWidget *parent, const char *name, QRect bounds, TAlign align,
                 const char *picture)
{
    auto *image = vcl::Place(new TImage(parent), name, bounds);
    SetAlign(image, align);
    image->SetPicture(Skin(picture));
    return image;
}

QWidget *NewPanel(QWidget *parent, const char *name, QRect bounds, TAlign align)
{
    auto *panel = vcl::Place(new QWidget(parent), name, bounds);
    SetAlign(panel, align);
    return panel;
}

// Makes a picture act as a button: it sizes to its picture, lets the bar show through, shows a
// hand cursor and carries a tooltip.
void MakeButton(TImage *image, const char *hint)
{
    image->SetAutoSize(true);
    image->SetTransparent(true);
    image->setCursor(Qt::PointingHandCursor);
    image->setToolTip(QString::fromUtf8(hint));
}

} // namespace

TfmTessavin::TfmTessavin() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    // The resources must be registered before the first Skin call below.
    InitSkin();
    setObjectName(QStringLiteral("fmTessavin"));
    setWindowTitle(QStringLiteral("Torvane化工计算平台系统广播"));
    setWindowIcon(QIcon(QStringLiteral(":/skin/Tessavin.ico")));
    setFont(vcl::FormFont());
    resize(557, 424);

    LeftImage = NewImage(this, "LeftImage", {0, 49, 10, 363}, TAlign::alLeft, "LeftImage.jpg");
    RightImage = NewImage(this, "RightImage", {544, 49, 13, 363}, TAlign::alRight, "RightImage.jpg");
    RightImage->SetAutoSize(true);
    BottomPanel = NewPanel(this, "BottomPanel", {0, 412, 557, 12}, TAlign::alBottom);
    BottomLeftImage = NewImage(BottomPanel, "BottomLeftImage", {0, 0, 10, 12}, TAlign::alNone,
                               "BottomLeftImage.jpg");
    BottomCenterImage = NewImage(BottomPanel, "BottomCenterImage", {10, 0, 1024, 12},
                                 TAlign::alNone, "BottomCenterImage.jpg");
    BottomRightImage = NewImage(BottomPanel, "BottomRightImage", {544, 0, 13, 12}, TAlign::alRight,
                                "BottomRightImage.jpg");
    TopPanel = NewPanel(this, "TopPanel", {0, 0, 557, 49}, TAlign::alTop);
    GetFTopCenterImage = NewImage(TopPanel, "GetFTopCenterImage", {80, 0, 417, 49}, TAlign::alNone,
                                  "GetFTopCenterImage.jpg");
    GetFTopLeftImage = NewImage(TopPanel, "GetFTopLeftImage", {0, 0, 81, 49}, TAlign::alLeft,
                                "GetFTopLeftImage.jpg");
    GetFTopLeftImage->SetAutoSize(true);
    GetFTopRightImage = NewImage(TopPanel, "GetFTopRightImage", {463, 0, 94, 49}, TAlign::alRight,
                                 "GetFTopRightImage.jpg");
    GetFTopRightImage->SetAutoSize(true);
    MinImage = NewImage(TopPanel, "MinImage", {511, 5, 17, 19}, TAlign::alNone, "MinImage.bmp");
    MakeButton(MinImage, "最小化");
    CloseImage = NewImage(TopPanel, "CloseImage", {530, 5, 17, 19}, TAlign::alNone, "CloseImage.bmp");
    MakeButton(CloseImage, "关闭");

    Label1 = new QLabel(QStringLiteral("Torvane化工计算平台新闻系统"), TopPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    QPalette lime = Label1->palette();
    lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
    Label1->setPalette(lime);
    Label1->setFont(vcl::FormFont());
    Label1->move(204, 10);
    Label1->adjustSize();

    // Qt WebEngine would end the process where it cannot start; the form fails instead.
    if (const std::string problem = WebViewStartProblem(); !problem.empty())
        throw vcl::Exception(problem);
    WebBrowser = vcl::Place(new QWebEngineView(this), "WebBrowser", {10, 49, 534, 363});
    SetAlign(WebBrowser, TAlign::alClient);
    // An address the view cannot show itself (ssh:, mailto:, ...) is refused, never handed to
    // the desktop's opener: the page must not start other programs.
    WebBrowser->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // Lays out the aligned pieces once all of them exist.
    AlignControls(this);

    vcl::Connect(GetFTopCenterImage, &TImage::MouseDown, this,
                 [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                     GetFTopCenterImageMouseDown(button, shift, x, y);
                 });
    vcl::Connect(GetFTopCenterImage, &TImage::MouseMove, this,
                 [this](Qt::KeyboardModifiers shift, int x, int y) {
                     GetFTopCenterImageMouseMove(shift, x, y);
                 });
    vcl::Connect(GetFTopCenterImage, &TImage::MouseUp, this,
                 [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                     GetFTopCenterImageMouseUp(button, shift, x, y);
                 });
    vcl::Connect(MinImage, &TImage::Click, this, [this] { MinImageClick(); });
    vcl::Connect(CloseImage, &TImage::Click, this, [this] { CloseImageClick(); });

    // The client size is set after all pieces exist, and each setter realigns them.
    SetClientHeight(424);
    SetClientWidth(555);
    // Centres the window on the primary screen: on a 1920x1080 screen at 0,0, the 555x424 window
    // goes to (1920-555)/2 = 682 and (1080-424)/2 = 328.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }

    // Loading goes on inside the view; nothing about it comes back to the form.
    WebBrowser->load(QUrl(QString::fromStdString(NewsPageAddress())));
}

void TfmTessavin::SetClientHeight(int value)
{
    resize(width(), value);
    AlignControls(this);
}

void TfmTessavin::SetClientWidth(int value)
{
    resize(value, height());
    AlignControls(this);
}

void TfmTessavin::resizeEvent(QResizeEvent *)
{
    AlignControls(this);
}

// Any mouse button starts a drag; the press point is recorded in picture coordinates.
void TfmTessavin::GetFTopCenterImageMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    Dragging = true;
    GrabX = X;
    GrabY = Y;
}

// The picture moves with the window, so X - GrabX is how far the pointer has left the grab point.
// With a grab at 100,20 and the pointer at 130,25, the window moves 30 right and 5 down, keeping
// the grab point under the pointer.
void TfmTessavin::GetFTopCenterImageMouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    if (!Dragging)
        return;
    move(X - GrabX + x(), y());
    move(x(), Y - GrabY + y());
}

void TfmTessavin::GetFTopCenterImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    Dragging = false;
}

void TfmTessavin::MinImageClick()
{
    vcl::Application->Minimize();
}

void TfmTessavin::CloseImageClick()
{
    close();
}
