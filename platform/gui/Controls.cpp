#include "Controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace vcl {

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, QRect at)
{
    auto *button = Place(new QPushButton(caption, parent), name, at);
    button->setAutoDefault(false);
    return button;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, QRect at)
{
    auto *label = Place(new QLabel(caption, parent), name, at);
    // The caption may be wider than the stored box: let it show in full.
    label->resize(std::max(at.width(), label->sizeHint().width()), std::max(at.height(), label->sizeHint().height()));
    return label;
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, const QString &text, QRect at)
{
    return Place(new QLineEdit(text, parent), name, at);
}

QCheckBox *MakeCheckBox(QWidget *parent, const char *name, const QString &caption, QRect at, bool checked)
{
    auto *box = Place(new QCheckBox(caption, parent), name, at);
    box->setChecked(checked);
    return box;
}

QFrame *MakePanel(QWidget *parent, const char *name, QRect at)
{
    auto *panel = Place(new QFrame(parent), name, at);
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
