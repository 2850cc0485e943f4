#pragma once
// Controls placed as a form resource places them: by name, with a caption, at a fixed
// position in pixels within the parent.
#include <QListWidget>
#include <QRect>
#include <QString>
#include <QWidget>
#include <initializer_list>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vcl {

// Names the control and puts it at its design position within its parent.
template <class W>
W *Place(W *widget, const char *name, QRect at)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(at);
    return widget;
}

// A list box with at most one highlighted line. A click of the primary button or a key,
// with any modifiers, highlights its line; other buttons change nothing, and nothing the
// user does takes the highlight away.
class TListBox : public QListWidget {
public:
    explicit TListBox(QWidget *parent);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void mousePressEvent(QMouseEvent *event) override;
};

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, QRect at);
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, QRect at);
// Lifts Qt's default length limit of an edit field.
void SetNoLengthLimit(QLineEdit *edit);
// An edit box without a length limit.
QLineEdit *MakeEdit(QWidget *parent, const char *name, const QString &text, QRect at);
QCheckBox *MakeCheckBox(QWidget *parent, const char *name, const QString &caption, QRect at,
                        bool checked = false);
// A panel with a lowered outer and a raised inner bevel: an etched groove.
QFrame *MakePanel(QWidget *parent, const char *name, QRect at);
// The Tab key visits the widgets in this order.
void SetTabOrder(std::initializer_list<QWidget *> order);

} // namespace vcl
