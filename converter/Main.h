#pragma once
// The conversion window: one tab per visible unit group, the group's units, the amount,
// and the amount expressed in every unit of the group.
#include "ComCtrls.h"
#include "Controls.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTabBar;
class QToolButton;
class TManager;
class TUnit;
class TUnitType;

using vcl::TListBox;
using vcl::TStatusBar;
using vcl::TTabControl;
using vcl::TUpDown;

enum TFormStyle { fsNormal, fsStayOnTop };

class TfmMain : public QMainWindow {
public:
    // The owner is the application object.
    TfmMain();
    ~TfmMain() override;

    TTabControl *ConvFamilies;
    TListBox *ConvTypes;
    TUpDown *ConvValueIncDec;
    TListBox *ConvResults;
    QLineEdit *ConvValue;
    TStatusBar *StatusBar = nullptr;
    QMenuBar *MainMenu1;
    QMenu *N1;
    QMenu *H1;
    QAction *AddUnit;
    QAction *Exit;
    QAction *EditUnit;
    QAction *DeleteUnit;
    QAction *N4;
    QAction *Help;
    QAction *About;
    QAction *Option;
    QAction *Save;
    QAction *AddType;
    QAction *DeleteType;
    QAction *EditType;
    QMenu *T1;
    QAction *C1;
    QAction *N6;
    QMenu *U1;
    QAction *N7;
    QAction *N9;
    QLabel *Label1;
    QLabel *lbMainUnit;

    // The unit catalogue; owned, deleted by FormDestroy.
    TManager *Manager = nullptr;
    // The current group, or null; a group of Manager, not owned.
    TUnitType *CurUnitType = nullptr;
    // The current unit, or null; a unit of CurUnitType, not owned.
    TUnit *CurUnit = nullptr;

    void FillConvFamilies(int TabIndex, int ItemIndex);
    void FillConvTypes();
    void FillConvResults();
    // Fills the options dialog's group list.
    void FillTypeVisible();

    TFormStyle FormStyle() const;
    // Changing the style of a shown window shows it again.
    void SetFormStyle(TFormStyle style);

    // Event handlers.
    void ConvFamiliesChange();
    void ConvTypesClick();
    void FormDestroy();
    void SaveClick();
    void ExitClick();
    void AddUnitClick();
    void EditUnitClick();
    void DeleteUnitClick();
    void AddTypeClick();
    void EditTypeClick();
    void DeleteTypeClick();
    void C1Click();
    void OptionClick();
    void HelpClick();
    void AboutClick();
    // Builds the unit of the unit dialog and offers it to the current group.
    void AddUnitFromDialog();

protected:
    bool event(QEvent *event) override;

private:
    void buildMenu();
    // The line of ConvTypes that the user highlighted, or -1.
    int highlightedType() const;
    // The delete confirmation; true for Yes.
    bool confirmDelete();
};

extern TfmMain *fmMain;

// The folder of the running program file, with its trailing separator.
std::string ProgramFolder();
// Points ProgramFolder elsewhere (tests); the empty text restores the program's folder.
void SetProgramFolder(const std::string &folder);

// The entry routine: application title, main form, message loop. An error that ends
// start-up is shown in the error box. Always yields 0.
int RunVelmorin();
