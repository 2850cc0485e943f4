/*
 * Four GUI helpers share this file. Anchors moves registered children whenever the parent resizes,
 * by the parent's change from its design size. TTabControl draws a fixed-height tab row over a
 * framed pane and reports the pane's inner rectangle. TUpDown steps a whole number in a line edit
 * with two auto-repeating buttons or the arrow keys. TStatusBar places fixed-width label panels by
 * hand.
 */
#include "ComCtrls.h"

#include "Application.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace vcl {

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Example with pos 10, size 50, grow 30: anchored on both sides gives pos 10 and size 80; on the
// far side only, pos 40 and size 50; on the near side only, or on neither, it stays unchanged.
void span(int pos, int size, int grow, bool nearSide, bool farSide, int &outPos, int &outSize)
{
    outPos = pos;
    outSize = size;
    if (farSide && nearSide)
        outSize = size + grow;
    else if (farSide)
        outPos = pos + grow;
}

// The whole number in text, when text is one (sign and digits only).
bool wholeNumber(const QString &text, int &value)
{
    // This refuses spaces, decimals and empty text. toInt fails on overflow, so "99999999999"
    // yields false.
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(text).hasMatch())
        return false;
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// The selected tab rises 2 pixels above the others, and the pane's frame runs along the
// row's last line: children at the design's top margin lie inside the pane.
const int TabRowHeight = 22;

class TabRow : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override { return {QTabBar::tabSizeHint(index).width(), TabRowHeight}; }
};

} // namespace

// ---- Anchors ----

Anchors::Anchors(QWidget *parent, QSize design) : QObject(parent), parent(parent), design(design)
{
    // The filter returns false, so the parent still gets its resize.
    parent->installEventFilter(this);
}

bool Anchors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent && event->type() == QEvent::Resize)
        apply();
    return false;
}

void Anchors::apply()
{
    const int dw = parent->width() - design.width();
    const int dh = parent->height() - design.height();
    for (const Entry &e : entries) {
        int x, y, w, h;
        span(e.design.x(), e.design.width(), dw, e.sides & akLeft, e.sides & akRight, x, w);
        span(e.design.y(), e.design.height(), dh, e.sides & akTop, e.sides & akBottom, y, h);
        // Example: with a design width of 400, a child at x 10 and width 380 anchored left and
        // right gets width 280 in a parent 300 wide.
        e.child->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
    }
}

// ---- TTabControl ----

TTabControl::TTabControl(QWidget *parent) : QWidget(parent), tabs(new TabRow(this))
{
    tabs->setObjectName(QStringLiteral("Tabs"));
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setElideMode(Qt::ElideNone);
    tabs->setUsesScrollButtons(true);
    tabs->setFocusPolicy(Qt::TabFocus);
    // Focus given to the control goes to the tab row, which only takes it through Tab.
    setFocusProxy(tabs);
}

int TTabControl::Count() const
{
    return tabs->count();
}

int TTabControl::TabIndex() const
{
    return tabs->currentIndex();
}

std::string TTabControl::Caption(int index) const
{
    // The caption comes from the tab data, which holds the name unescaped. The shown text doubles
    // '&' so that it is not taken as a mnemonic: "A&B" is shown from "A&&B".
    return tabs->tabData(index).toString().toStdString();
}

void TTabControl::SetCaptions(const std::vector<std::string> &names)
{
    // This keeps the tab row's signals quiet while the tabs are removed, added and the first one
    // selected.
    const QSignalBlocker blocker(tabs);
    while (tabs->count() > 0)
        tabs->removeTab(tabs->count() - 1);
    for (const std::string &name : names) {
        QString shown = qs(name);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const int at = tabs->addTab(shown);
        tabs->setTabData(at, qs(name));
    }
    if (tabs->count() > 0)
        tabs->setCurrentIndex(0);
    // The handler ignores its argument, so calling it directly lays out the tab row.
    resizeEvent(nullptr);
    update();
}

void TTabControl::resizeEvent(QResizeEvent *)
{
    // The row is inset 2 pixels on each side.
    tabs->setGeometry(2, 0, width() - 4, TabRowHeight);
}

int TTabControl::frameWidth() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

QRect TTabControl::paneRect() const
{
    // QRect::bottom() is y plus height minus 1, so with the row at (2, 0) and 22 high the pane
    // starts at 21.
    const int top = tabs->count() > 0 ? tabs->geometry().bottom() : 0;
    return {0, top, width(), height() - top};
}

QRect TTabControl::DisplayRect() const
{
    // This insets the pane by the style's frame width on every side.
    const int f = frameWidth();
    return paneRect().adjusted(f, f, -f, -f);
}

void TTabControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = paneRect();
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = frameWidth();
    if (tabs->count() > 0) {
        frame.tabBarSize = tabs->size();
        frame.tabBarRect = tabs->geometry();
        // tabRect is relative to the tab row and is moved into the control's coordinates.
        frame.selectedTabRect = tabs->tabRect(tabs->currentIndex()).translated(tabs->pos());
    }
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

// ---- TUpDown ----

TUpDown::TUpDown(QWidget *parent, QLineEdit *associate)
    : QWidget(parent), associate(associate), up(new QToolButton(this)), down(new QToolButton(this))
{
    for (QToolButton *button : {up, down}) {
        // Holding a button repeats clicks, and each click steps once.
        button->setAutoRepeat(true);
        // Focus stays in the line edit.
        button->setFocusPolicy(Qt::NoFocus);
    }
    up->setObjectName(QStringLiteral("Up"));
    down->setObjectName(QStringLiteral("Down"));
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    vcl::Connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    vcl::Connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    associate->installEventFilter(this);
}

void TUpDown::Step(int delta)
{
    int from = Position;
    // A typed value is used only when it is a whole number within Min to Max. With Min 0, Max 10
    // and Position 5, "7" steps up to 8, while "12" or "abc" step from 5 to 6.
    if (int typed = 0; wholeNumber(associate->text(), typed) && typed >= Min && typed <= Max)
        from = typed;
    const int to = std::clamp(from + delta, Min, Max);
    // Position is set even when nothing moves, to follow a typed value. With "10" and Max 10 a
    // step up gives 10, and the text stays as it is.
    Position = to;
    if (to != from)
        associate->setText(QString::number(to));
}

bool TUpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == associate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The filter runs inside Qt's frames, hence Guarded. Returning true keeps the arrow
            // key from the line edit.
            vcl::Guarded([&] { Step(key == Qt::Key_Up ? 1 : -1); });
            return true;
        }
    }
    return false;
}

void TUpDown::resizeEvent(QResizeEvent *)
{
    // With an odd height the lower button gets the extra pixel: 21 gives 10 and 11.
    const int half = height() / 2;
    up->setGeometry(0, 0, width(), half);
    down->setGeometry(0, half, width(), height() - half);
}

// ---- TStatusBar ----

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

void TStatusBar::AddPanel(int width)
{
    // Placed here, not in the bar's own layout, which keeps gaps between its widgets.
    auto *panel = new QLabel(this);
    // Names run Panel0, Panel1 and so on, by order of adding.
    panel->setObjectName(QStringLiteral("Panel%1").arg(panels.size()));
    // Panel text is shown as it is, never as rich text.
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedWidth(width);
    panels.push_back(panel);
    placePanels();
    panel->show();
}

void TStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    placePanels();
}

void TStatusBar::placePanels()
{
    // Below a 2-pixel border, as tall as the bar.
    int x = 0;
    for (QLabel *panel : panels) {
        // Panels sit side by side from x 0: widths 100 and 50 give x 0 and 100.
        panel->setGeometry(x, 2, panel->width(), std::max(height() - 2, 0));
        x += panel->width();
    }
}

QString TStatusBar::PanelText(int index) const
{
    // at() raises std::out_of_range for a bad index; a negative one becomes a huge size_t and
    // raises too.
    return panels.at(static_cast<size_t>(index))->text();
}

void TStatusBar::SetPanelText(int index, const QString &text)
{
    panels.at(static_cast<size_t>(index))->setText(text);
}

} // namespace vcl
