#pragma once
// The unit dialog "单位特性": name, rate and remark of one unit.
#include "Form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmUnitOpt : public vcl::TDialogForm {
public:
    explicit TfmUnitOpt(QWidget *Owner = nullptr);

    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnApply;
    QFrame *Panel1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLineEdit *edtName;
    QLineEdit *edtDynameter;
    QLineEdit *edtRemark;
};

// The dialog while a unit command runs.
extern TfmUnitOpt *fmUnitOpt;
