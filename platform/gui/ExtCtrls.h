#pragma once
// The class library's picture control, and the alignment of controls within their parent.
#include <QImage>
#include <QPixmap>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

namespace vcl {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Gives the control an alignment within its parent; AlignControls applies it.
void SetAlign(QWidget *control, TAlign align);
// Places the aligned children of parent as the class library does: top, bottom, left,
// right, then client, each in creation order, then the aligned children's own children.
void AlignControls(QWidget *parent);

// A picture drawn from the control's top-left corner and clipped to it, never scaled.
// Transparent: every pixel of the picture's bottom-left pixel's colour is left out.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent);

    void SetPicture(const QImage &picture);
    const QPixmap &Picture() const { return picture; }
    void SetTransparent(bool value);
    bool Transparent() const { return transparent; }
    // Sizes the control to its picture.
    void SetAutoSize(bool value);

signals:
    void Click();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updatePicture();
    QImage source;
    QPixmap picture;
    bool transparent = false;
    bool autoSize = false;
    bool clicked = false;
};

} // namespace vcl
