#pragma once
// Controls placed as a form resource places them: by name, with a caption, at a fixed
// position in pixels within the parent.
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

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, QRect at);
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, QRect at);
QLineEdit *MakeEdit(QWidget *parent, const char *name, const QString &text, QRect at);
QCheckBox *MakeCheckBox(QWidget *parent, const char *name, const QString &caption, QRect at,
                        bool checked = false);
// A raised panel with a lowered outer bevel.
QFrame *MakePanel(QWidget *parent, const char *name, QRect at);
// The Tab key visits the widgets in this order.
void SetTabOrder(std::initializer_list<QWidget *> order);

} // namespace vcl
