/*
 * Keeps each control's alignment as a dynamic property on the widget, and AlignControls lays out a
 * parent's direct children by cutting strips from a shrinking free rectangle, then recurses into
 * the aligned ones. TImage holds the source image and a pixmap derived from it; every setter
 * rebuilds that pixmap, which paintEvent draws. The mouse handlers pass each event on as a signal,
 * and Click follows only a left press whose release lands inside the control.
 */
#include "ExtCtrls.h"

#include <QMouseEvent>
#include <QPainter>

namespace vcl {

namespace {

// The alignment is stored on the widget itself, so any QWidget can carry one without a wrapper
// class.
const char *const alignProperty = "vclAlign";

TAlign AlignOf(const QWidget *control)
{
    // A control never given an alignment has no such property; toInt on the empty QVariant yields
    // 0, which is alNone.
    return static_cast<TAlign>(control->property(alignProperty).toInt());
}

} // namespace

void SetAlign(QWidget *control, TAlign align)
{
    control->setProperty(alignProperty, static_cast<int>(align));
}

void AlignControls(QWidget *parent)
{
    // free is the part of the parent not yet taken. Example: for a 200x100 parent, an alTop child
    // 20 high gets (0,0,200,20) and free starts at y 20; an alBottom child 10 high gets y 99+1-10
    // = 90, and free then ends at 89.
    QRect free = parent->rect();
    const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The kinds are handled pass by pass, so top and bottom strips take the full width, while left
    // and right ones get only the height that remains between them.
    for (TAlign kind : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight,
                        TAlign::alClient}) {
        for (QWidget *child : children) {
            if (AlignOf(child) != kind)
                continue;
            // Top and bottom children keep their own height and left and right ones their own
            // width; the other side is stretched to fill free.
            const int w = child->width();
            const int h = child->height();
            switch (kind) {
            case TAlign::alTop:
                child->setGeometry(free.left(), free.top(), free.width(), h);
                free.setTop(free.top() + h);
                break;
            case TAlign::alBottom:
                child->setGeometry(free.left(), free.bottom() + 1 - h, free.width(), h);
                free.setBottom(free.bottom() - h);
                break;
            case TAlign::alLeft:
                child->setGeometry(free.left(), free.top(), w, free.height());
                free.setLeft(free.left() + w);
                break;
            case TAlign::alRight:
                child->setGeometry(free.right() + 1 - w, free.top(), w, free.height());
                free.setRight(free.right() - w);
                break;
            // alClient does not shrink free, so two client children are laid over the same
            // rectangle.
            case TAlign::alClient:
                child->setGeometry(free);
                break;
            case TAlign::alNone:
                break;
            }
        }
    }
    // Recursion waits until every sibling is placed, so each aligned child's size is final before
    // its own children are laid out.
    for (QWidget *child : children)
        if (AlignOf(child) != TAlign::alNone)
            AlignControls(child);
}

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    // Moves reach OnMouseMove also while no button is held.
    setMouseTracking(true);
}

// Each setter rebuilds picture from source, so SetPicture, SetTransparent and SetAutoSize may be
// called in any order.
void TImage::SetPicture(const QImage &value)
{
    source = value;
    updatePicture();
}

void TImage::SetTransparent(bool value)
{
    transparent = value;
    updatePicture();
}

void TImage::SetAutoSize(bool value)
{
    autoSize = value;
    updatePicture();
}

void TImage::updatePicture()
{
    if (transparent && !source.isNull()) {
        // Keying works on a 32-bit ARGB copy, so each scan line can be read as QRgb values; source
        // stays as given, so turning Transparent off restores the original pixels.
        QImage image = source.convertToFormat(QImage::Format_ARGB32);
        // The comparison includes alpha, so only pixels that match the bottom-left one exactly are
        // cleared.
        const QRgb key = image.pixel(0, image.height() - 1);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] == key)
                    line[x] = qRgba(0, 0, 0, 0);
        }
        picture = QPixmap::fromImage(image);
    } else {
        picture = QPixmap::fromImage(source);
    }
    // The control is resized only while AutoSize is on; turning it off leaves the current size.
    if (autoSize && !picture.isNull())
        resize(picture.size());
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    // clicked remembers a left press on this control, so a release can tell a click from a press
    // that never started here.
    if (event->button() == Qt::LeftButton)
        clicked = true;
    // The position is relative to this widget, so x and y are the picture's own pixel coordinates.
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMove(event->modifiers(), at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && clicked) {
        clicked = false;
        // A release outside the control ends the press without Click; MouseUp is still emitted.
        if (rect().contains(at))
            emit Click();
    }
    emit MouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

} // namespace vcl
