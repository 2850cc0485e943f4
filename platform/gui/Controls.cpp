#include "Controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace vcl {

TListBox::TListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(SingleSelection);
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // A click below the last line, or Ctrl on the highlighted one, would take the highlight away.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}

// A press of another button than the primary one reaches no item.
void TListBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        QListWidget::mousePressEvent(event);
}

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

void SetNoLengthLimit(QLineEdit *edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, const QString &text, QRect at)
{
    auto *edit = Place(new QLineEdit(parent), name, at);
    SetNoLengthLimit(edit);
    edit->setText(text);
    return edit;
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
    // Box and Sunken: dark then light on the top and left edges, light then dark on the others.
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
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
