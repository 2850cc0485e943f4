/*
 * Builds the unit group dialog in code at fixed pixel rectangles: labelled edits for name and
 * remark, an editable combo box for the reference unit, a check box for whether the group gets a
 * tab, and OK and Cancel buttons. Filling the controls and reading them back is left to the code
 * that shows the dialog.
 */
#include "UnitTypeOpt.h"

#include "Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfmUnitTypeOpt *fmUnitTypeOpt = nullptr;

TfmUnitTypeOpt::TfmUnitTypeOpt(QWidget *Owner) : vcl::TDialogForm(Owner)
{
    setWindowTitle(QStringLiteral("单位类型特性"));
    resize(277, 141);

    Label1 = vcl::MakeLabel(this, "Label1", QStringLiteral("名称:"), {32, 16, 30, 12});
    Label2 = vcl::MakeLabel(this, "Label2", QStringLiteral("国际单位:"), {8, 40, 54, 12});
    Label3 = vcl::MakeLabel(this, "Label3", QStringLiteral("备注:"), {32, 64, 30, 12});
    ckbVisible = vcl::MakeCheckBox(this, "ckbVisible", QStringLiteral("在页面中显示"), {65, 88, 137, 17}, true);
    edtName = vcl::MakeEdit(this, "edtName", QString(), {66, 13, 200, 20});
    edtRemark = vcl::MakeEdit(this, "edtRemark", QString(), {66, 61, 200, 20});
    cboUnit = vcl::Place(new QComboBox(this), "cboUnit", {66, 37, 200, 20});
    // Being editable, the combo takes any text, not only one of its items.
    cboUnit->setEditable(true);
    cboUnit->setInsertPolicy(QComboBox::NoInsert); // the reference unit is typed freely
    vcl::SetNoLengthLimit(cboUnit->lineEdit());
    btnOk = vcl::MakeButton(this, "btnOk", QStringLiteral("确定"), {115, 116, 75, 20});
    btnCancel = vcl::MakeButton(this, "btnCancel", QStringLiteral("取消"), {195, 116, 75, 20});
    SetModalResult(btnOk, vcl::mrOk);
    SetModalResult(btnCancel, vcl::mrCancel);

    // The check box both leads the tab order and takes the first focus, ahead of the name field.
    vcl::SetTabOrder({ckbVisible, edtName, edtRemark, cboUnit, btnOk, btnCancel});
    ckbVisible->setFocus();
}
