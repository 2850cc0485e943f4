#include "Controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace vcl {

namespace {
template <class W>
W *place(W *widget, const char *name, QRect at)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(at);
    return widget;
}
} // namespace

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, QRect at)
{
    auto *button = place(new QPushButton(caption, parent), name, at);
    button->setAutoDefault(false);
    return button;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, QRect at)
{
    auto *label = place(new QLabel(caption, parent), name, at);
    // The caption may be wider than the stored box: let it show in full.
    label->resize(std::max(at.width(), label->sizeHint().width()), std::max(at.height(), label->sizeHint().height()));
    return label;
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, const QString &text, QRect at)
{
    return place(new QLineEdit(text, parent), name, at);
}

QCheckBox *MakeCheckBox(QWidget *parent, const char *name, const QString &caption, QRect at, bool checked)
{
    auto *box = place(new QCheckBox(caption, parent), name, at);
    box->setChecked(checked);
    return box;
}

QFrame *MakePanel(QWidget *parent, const char *name, QRect at)
{
    auto *panel = place(new QFrame(parent), name, at);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    return panel;
}

void SetTabOrder(std::initializer_list<QWidget *> order)
{
    const QWidget *previous = nullptr;
    for (QWidget *w : order) {
        if (previous)
            QWidget::setTabOrder(const_cast<QWidget *>(previous), w);
        previous = w;
    }
}

} // namespace vcl
