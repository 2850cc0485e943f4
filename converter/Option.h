#pragma once
// The options dialog "选项": which groups get tabs, and whether the main window stays on top.
#include "Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

class TfmOption : public vcl::TDialogForm {
public:
    explicit TfmOption(QWidget *Owner = nullptr);

    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnApply;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QListWidget *clbTypeVisible; // one checkable line per group, in catalogue order
    QLabel *Label3;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QComboBox *ComboBox1;
    QLabel *Label5;
    QCheckBox *CheckBox3;
    QCheckBox *ckbAtTop;
    QPushButton *Button1;
    QPushButton *Button2;

    // Move the selected group up or down in the catalogue.
    void Button1Click();
    void Button2Click();

private:
    void moveSelected(int by);
};

// The dialog while the options command runs.
extern TfmOption *fmOption;
