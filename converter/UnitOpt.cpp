/*
 * Builds the unit dialog in code at fixed pixel rectangles: three buttons along the bottom, and on
 * a panel, labelled edit lines for name, rate and remark. Only the rate starts filled. Filling the
 * fields and reading them back is left to the code that shows the dialog.
 */
#include "UnitOpt.h"

#include "Controls.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfmUnitOpt *fmUnitOpt = nullptr;

TfmUnitOpt::TfmUnitOpt(QWidget *Owner) : vcl::TDialogForm(Owner)
{
    setWindowTitle(QStringLiteral("单位特性"));
    resize(257, 153);

    btnOk = vcl::MakeButton(this, "btnOk", QStringLiteral("确定"), {16, 129, 75, 20});
    btnCancel = vcl::MakeButton(this, "btnCancel", QStringLiteral("取消"), {96, 129, 75, 20});
    btnApply = vcl::MakeButton(this, "btnApply", QStringLiteral("应用(&A)"), {176, 129, 75, 20});
    // Apply starts disabled, and nothing here turns it on.
    btnApply->setEnabled(false);
    SetModalResult(btnOk, vcl::mrOk);
    SetModalResult(btnCancel, vcl::mrCancel);

    Panel1 = vcl::MakePanel(this, "Panel1", {7, 16, 243, 97});
    Label2 = vcl::MakeLabel(Panel1, "Label2", QStringLiteral("名称:"), {13, 16, 30, 12});
    Label3 = vcl::MakeLabel(Panel1, "Label3", QStringLiteral("倍率:"), {13, 40, 30, 12});
    Label4 = vcl::MakeLabel(Panel1, "Label4", QStringLiteral("备注:"), {13, 64, 30, 12});
    edtName = vcl::MakeEdit(Panel1, "edtName", QString(), {47, 13, 186, 20});
    // The rate starts at 1, the same as TUnit's default Dynameter of 1.0.
    edtDynameter = vcl::MakeEdit(Panel1, "edtDynameter", QStringLiteral("1"), {47, 37, 122, 20});
    edtRemark = vcl::MakeEdit(Panel1, "edtRemark", QString(), {47, 61, 184, 20});

    // The tab order runs from the buttons to the fields, so Tab from OK passes Cancel and Apply
    // before reaching the name.
    vcl::SetTabOrder({btnOk, btnCancel, btnApply, edtName, edtDynameter, edtRemark});
    btnOk->setFocus();
}
