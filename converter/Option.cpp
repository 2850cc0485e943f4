/*
 * Builds the options dialog in code, with a list of checkable group lines and a stay-on-top box.
 * TfmMain fills the list through FillTypeVisible and reads the lines and the box back when OK is
 * pressed. Its up and down buttons are hidden but wired: they reorder the groups of fmMain's
 * catalogue and refill the list so that line i stays group i. The buttons therefore need both
 * fmMain and fmOption to exist.
 */
#include "Option.h"

#include "Application.h"
#include "Controls.h"
#include "Main.h"
#include "Unitmanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

TfmOption *fmOption = nullptr;

TfmOption::TfmOption(QWidget *Owner) : vcl::TDialogForm(Owner)
{
    setWindowTitle(QStringLiteral("选项"));
    resize(363, 375);

    btnOk = vcl::MakeButton(this, "btnOk", QStringLiteral("确定"), {125, 351, 75, 20});
    btnCancel = vcl::MakeButton(this, "btnCancel", QStringLiteral("取消"), {205, 351, 75, 20});
    btnApply = vcl::MakeButton(this, "btnApply", QStringLiteral("应用(&A)"), {285, 351, 75, 20});
    // Apply stays disabled; only OK and Cancel close the dialog, with the results set below.
    btnApply->setEnabled(false);
    SetModalResult(btnOk, vcl::mrOk);
    SetModalResult(btnCancel, vcl::mrCancel);

    PageControl1 = vcl::Place(new QTabWidget(this), "PageControl1", {4, 4, 357, 342});
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("环境选项"));

    Label3 = vcl::MakeLabel(TabSheet1, "Label3", QStringLiteral("页显示:"), {8, 8, 42, 12});
    clbTypeVisible = vcl::Place(new QListWidget(TabSheet1), "clbTypeVisible", {8, 24, 329, 121});
    // At most one line is selected, so moveSelected has one line to move.
    clbTypeVisible->setSelectionMode(QAbstractItemView::SingleSelection);

    // Built as the form has them, never shown and never read.
    CheckBox1 = vcl::MakeCheckBox(TabSheet1, "CheckBox1", QStringLiteral("创建桌面快捷方式"), {8, 176, 145, 17});
    CheckBox2 = vcl::MakeCheckBox(TabSheet1, "CheckBox2", QStringLiteral("采用科学计数方式"), {8, 200, 145, 17}, true);
    ComboBox1 = vcl::Place(new QComboBox(TabSheet1), "ComboBox1", {8, 264, 329, 20});
    CheckBox3 = vcl::MakeCheckBox(TabSheet1, "CheckBox3", QStringLiteral("Windows XP 外观风格(需要操作系统支持)"),
                                  {8, 224, 265, 17}, true);
    Label5 = vcl::MakeLabel(TabSheet1, "Label5", QStringLiteral("默认使用的单位文件:"), {8, 248, 114, 12});
    for (QWidget *hidden : std::initializer_list<QWidget *>{CheckBox1, CheckBox2, ComboBox1, CheckBox3, Label5})
        hidden->setVisible(false);

    ckbAtTop = vcl::MakeCheckBox(TabSheet1, "ckbAtTop", QStringLiteral("处于最上层(&U)"), {8, 152, 145, 17});
    Button1 = vcl::MakeButton(TabSheet1, "Button1", QStringLiteral("上移"), {264, 152, 75, 20});
    Button2 = vcl::MakeButton(TabSheet1, "Button2", QStringLiteral("下移"), {264, 176, 75, 20});
    // Hidden, but their handlers are still connected below.
    Button1->setVisible(false);
    Button2->setVisible(false);
    vcl::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    vcl::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // Sets the keyboard order, starting with the buttons and ending with the stay-on-top box.
    vcl::SetTabOrder({btnOk, btnCancel, btnApply, PageControl1, clbTypeVisible, ckbAtTop});
    btnOk->setFocus();
}

void TfmOption::Button1Click()
{
    moveSelected(-1);
}

void TfmOption::Button2Click()
{
    moveSelected(+1);
}

void TfmOption::moveSelected(int by)
{
    // The selected line; a current line without selection (focus only) counts as none.
    const QList<QListWidgetItem *> selected = clbTypeVisible->selectedItems();
    const int i = selected.isEmpty() ? -1 : clbTypeVisible->row(selected.first());
    if (i < 0 || i + by < 0 || i + by >= clbTypeVisible->count())
        return;
    // The catalogue order changes first, then the list is rebuilt from it, which clears the
    // selection. The moved group is reselected at its new line so repeated clicks keep moving it.
    fmMain->Manager->UnitTypes.Move(i, i + by);
    fmMain->FillTypeVisible();
    clbTypeVisible->setCurrentRow(i + by);
}
