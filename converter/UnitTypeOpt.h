#pragma once
// The unit group dialog "单位类型特性": name, reference unit, remark and whether the group
// gets a tab.
#include "Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmUnitTypeOpt : public vcl::TDialogForm {
public:
    explicit TfmUnitTypeOpt(QWidget *Owner = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QCheckBox *ckbVisible;
    QLineEdit *edtName;
    QLineEdit *edtRemark;
    QComboBox *cboUnit;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

// The dialog while a group command runs.
extern TfmUnitTypeOpt *fmUnitTypeOpt;
