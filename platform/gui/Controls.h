#pragma once
// Controls placed as a form resource places them: by name, with a caption, at a fixed
// position in pixels within the parent.
#include <QRect>
#include <QString>
#include <initializer_list>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vcl {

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
