/*
 * Builds the converter's main window in code, loads the unit catalogue from Unit.XML in
 * ProgramFolder into Manager, and shows each visible group as a tab, the group's units in
 * ConvTypes and the amount in every unit in ConvResults. Changing the tab runs ConvFamiliesChange,
 * FillConvTypes and FillConvResults in turn. Changing the highlighted unit or the amount text runs
 * ConvTypesClick and then FillConvResults. CurUnitType and CurUnit point into Manager, so every
 * command that removes a group or unit clears them first and then refills the controls. The menu
 * commands edit the catalogue through modal dialogs that exist only while the command runs.
 */
#include "Main.h"

#include "Application.h"
#include "Controls.h"
#include "Exceptions.h"
#include "FloatMath.h"
#include "Form.h"
#include "Maker.h"
#include "MessageBox.h"
#include "NumText.h"
#include "Option.h"
#include "Shell.h"
#include "UnitOpt.h"
#include "UnitTypeOpt.h"
#include "Unitmanager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabBar>

#include <algorithm>
#include <memory>

// Passed to vcl::RunApplication together with the title.
TfmMain *fmMain = nullptr;

// The resources of a static library are registered by hand.
static void InitResources()
{
    // Registers the compiled resource set, so it must run before the ":/icon/…" path below is
    // used.
    Q_INIT_RESOURCE(velmorin);
}

namespace {

// Used as the window title and as the application title in RunVelmorin.
const char *const AppTitle = "Torvane单位换算器 1.0";

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// The hint becomes the action's status tip, which event() writes into panel 0 of the status bar.
QAction *menuItem(QMenu *menu, const char *name, const char *caption, const char *hint = "")
{
    QAction *item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setStatusTip(QString::fromUtf8(hint));
    return item;
}

QAction *separator(QMenu *menu, const char *name)
{
    QAction *item = menu->addSeparator();
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// A function-local static, so it starts empty; empty means "use the executable's folder".
std::string &programFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

// ---- program folder ----

std::string ProgramFolder()
{
    const std::string &folder = programFolder();
    if (folder.empty())
        return vcl::ExtractFilePath(vcl::ExeName());
    // An override is given a trailing separator only when it lacks one, so "/tmp/x" yields
    // "/tmp/x/" and "/tmp/x/" is kept as it is.
    return folder.back() == '/' ? folder : folder + '/';
}

void SetProgramFolder(const std::string &folder)
{
    programFolder() = folder;
}

// ---- TfmMain ----

TfmMain::TfmMain() : QMainWindow(nullptr)
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QString::fromUtf8(AppTitle));
    setFont(vcl::FormFont());
    InitResources();
    setWindowIcon(QIcon(QStringLiteral(":/icon/Velmorin.ico")));
    buildMenu();

    // Client area 393 x 387 at design: the tab control above the status bar.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->resize(393, 368);
    setCentralWidget(client);

    ConvFamilies = vcl::Place(new TTabControl(client), "ConvFamilies", {4, 1, 385, 365});
    Label1 = vcl::MakeLabel(ConvFamilies, "Label1", QStringLiteral("国际单位;"), {8, 32, 54, 12});
    lbMainUnit = vcl::Place(new QLabel(QStringLiteral("千克"), ConvFamilies), "lbMainUnit", {63, 32, 24, 12});
    lbMainUnit->setTextFormat(Qt::PlainText);
    lbMainUnit->adjustSize();
    ConvTypes = vcl::Place(new TListBox(ConvFamilies), "ConvTypes", {8, 48, 174, 308});
    ConvValue = vcl::MakeEdit(ConvFamilies, "ConvValue", QStringLiteral("1"), {192, 29, 167, 20});
    ConvValue->setStatusTip(QStringLiteral("倍率系数"));
    ConvValueIncDec = vcl::Place(new TUpDown(ConvFamilies, ConvValue), "ConvValueIncDec", {359, 29, 16, 20});
    ConvResults = vcl::Place(new TListBox(ConvFamilies), "ConvResults", {192, 53, 183, 303});
    // Reached only by clicking, never by Tab, and given the window colour as its base below so it
    // reads as output.
    ConvResults->setFocusPolicy(Qt::ClickFocus);
    QPalette face = ConvResults->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    ConvResults->setPalette(face);

    // Each Anchors object keeps its children's edges at their design distances from the parent's
    // design size, so the tab control follows all four window edges and its children follow the
    // tab control.
    auto *clientAnchors = new vcl::Anchors(client, {393, 368});
    clientAnchors->Add(ConvFamilies, vcl::akLeft | vcl::akTop | vcl::akRight | vcl::akBottom);
    auto *tabAnchors = new vcl::Anchors(ConvFamilies, {385, 365});
    tabAnchors->Add(Label1, vcl::akLeft | vcl::akTop);
    tabAnchors->Add(ConvTypes, vcl::akLeft | vcl::akTop | vcl::akBottom);
    tabAnchors->Add(ConvValue, vcl::akLeft | vcl::akTop | vcl::akRight);
    tabAnchors->Add(ConvValueIncDec, vcl::akTop | vcl::akRight);
    tabAnchors->Add(ConvResults, vcl::akLeft | vcl::akTop | vcl::akRight | vcl::akBottom);
    vcl::SetTabOrder({ConvFamilies->Tabs(), ConvTypes, ConvValue});

    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    // Panel 0 holds hints (see event), panel 1 the current unit's name and panel 2 its rate (see
    // FillConvResults).
    for (int width : {150, 100, 100})
        StatusBar->AddPanel(width);
    setStatusBar(StatusBar);

    vcl::Connect(ConvFamilies->Tabs(), &QTabBar::currentChanged, this, [this] { ConvFamiliesChange(); });
    vcl::Connect(ConvTypes, &QListWidget::itemSelectionChanged, this, [this] { ConvTypesClick(); });
    // Editing the amount reuses the list handler, so the results are recomputed for the
    // highlighted unit.
    vcl::Connect(ConvValue, &QLineEdit::textChanged, this, [this] { ConvTypesClick(); });

    // Outer size 401 x 441 with a client area of 393 x 387; at least 401 x 360.
    const int menuHeight = MainMenu1->sizeHint().height();
    resize(393, menuHeight + 387);
    setMinimumSize(393, menuHeight + 387 - (441 - 360));
    // Centred on the screen: the frame is the platform's, so the client area is placed.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    // Created before the load so that an early return still leaves a valid, empty catalogue and no
    // current group or unit.
    Manager = new TManager;
    CurUnitType = nullptr;
    CurUnit = nullptr;
    try {
        const std::string path = ProgramFolder() + "Unit.XML";
        // With no file the window is still built, with no tabs, after the warning.
        if (!vcl::FileExists(path)) {
            vcl::MessageBox(this, "单位文件丢失,请您检查！", "警告", vcl::MsgButtons::Ok, vcl::MsgIcon::None);
            return;
        }
        Manager->LoadFromFile(path);
        // The stay-on-top choice is stored in the catalogue file.
        SetFormStyle(Manager->IsAtTop ? fsStayOnTop : fsNormal);
        try {
            FillConvFamilies(0, 0);
        } catch (const vcl::EMathError &error) {
            // A rate of 0 must not keep the catalogue from opening: show it and go on.
            if (!vcl::Application)
                throw;
            vcl::Application->ShowException(error);
        }
    } catch (...) {
        delete Manager;
        Manager = nullptr;
        throw;
    }
}

TfmMain::~TfmMain()
{
    // FormDestroy is run through vcl::Guarded, which deletes the catalogue.
    vcl::Guarded([this] { FormDestroy(); });
}

void TfmMain::buildMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [this](const char *name, const char *caption) {
        QMenu *m = MainMenu1->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->setFont(vcl::FormFont());
        return m;
    };
    N1 = menu("N1", "文件(&F)");
    Save = menuItem(N1, "Save", "保存(&S)", "保存自定义中的修改内容");
    N4 = separator(N1, "N4");
    Exit = menuItem(N1, "Exit", "退出(&E)");

    U1 = menu("U1", "自定义(&U)");
    AddUnit = menuItem(U1, "AddUnit", "增加单位(&A)...");
    EditUnit = menuItem(U1, "EditUnit", "单位修改(&E)...");
    DeleteUnit = menuItem(U1, "DeleteUnit", "删除单位(&D)");
    N7 = separator(U1, "N7");
    AddType = menuItem(U1, "AddType", "新建单位组(&N)...");
    EditType = menuItem(U1, "EditType", "单位组属性(&P)...");
    DeleteType = menuItem(U1, "DeleteType", "删除单位组(&D)");

    T1 = menu("T1", "工具(&T)");
    C1 = menuItem(T1, "C1", "复制结果到剪切板(&C)");
    N6 = separator(T1, "N6");
    Option = menuItem(T1, "Option", "选项(&O)...", "配置单位换算器");

    H1 = menu("H1", "帮助(&H)");
    Help = menuItem(H1, "Help", "帮助(&H)");
    Help->setShortcut(QKeySequence(Qt::Key_F1));
    N9 = separator(H1, "N9");
    About = menuItem(H1, "About", "关于(&A)...");

    // Maps each action to a member handler. The lambda copies the pointer-to-member, because the
    // array does not outlive this method.
    const std::pair<QAction *, void (TfmMain::*)()> handlers[] = {
        {Save, &TfmMain::SaveClick},         {Exit, &TfmMain::ExitClick},
        {AddUnit, &TfmMain::AddUnitClick},   {EditUnit, &TfmMain::EditUnitClick},
        {DeleteUnit, &TfmMain::DeleteUnitClick}, {AddType, &TfmMain::AddTypeClick},
        {EditType, &TfmMain::EditTypeClick}, {DeleteType, &TfmMain::DeleteTypeClick},
        {C1, &TfmMain::C1Click},             {Option, &TfmMain::OptionClick},
        {Help, &TfmMain::HelpClick},         {About, &TfmMain::AboutClick},
    };
    for (const auto &[item, handler] : handlers)
        vcl::Connect(item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

bool TfmMain::event(QEvent *event)
{
    // The hint of the menu item or control under the pointer goes to the first panel.
    if (event->type() == QEvent::StatusTip && StatusBar) {
        StatusBar->SetPanelText(0, static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

TFormStyle TfmMain::FormStyle() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? fsStayOnTop : fsNormal;
}

void TfmMain::SetFormStyle(TFormStyle style)
{
    if (FormStyle() == style)
        return;
    // Changing window flags hides a visible top-level widget in Qt, so a window that was shown is
    // shown again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, style == fsStayOnTop);
    if (shown)
        show();
}

int TfmMain::highlightedType() const
{
    const QList<QListWidgetItem *> selected = ConvTypes->selectedItems();
    // Only a selected line counts; a current line that has no selection gives -1.
    return selected.isEmpty() ? -1 : ConvTypes->row(selected.first());
}

void TfmMain::FillConvFamilies(int TabIndex, int ItemIndex)
{
    TStringList names;
    Manager->GetVisibleTypeNames(names);
    ConvFamilies->SetCaptions(names);
    // With no visible groups the method returns without touching CurUnitType or the lists, so
    // callers that delete must clear them.
    if (ConvFamilies->Count() == 0)
        return;
    // An index out of range keeps the current tab. For example, AddTypeClick passes the old tab
    // count, which is the new tab when the added group is visible and appended last, and is out of
    // range otherwise.
    if (TabIndex >= 0 && TabIndex < ConvFamilies->Count()) {
        // Blocks currentChanged, which would otherwise run ConvFamiliesChange and fill the lists a
        // second time.
        const QSignalBlocker blocker(ConvFamilies->Tabs());
        ConvFamilies->Tabs()->setCurrentIndex(TabIndex);
    }
    // The group is found by its caption, which relies on group names being unique, as the edit
    // commands require.
    CurUnitType = Manager->FindUnitType(ConvFamilies->Caption(ConvFamilies->TabIndex()));
    FillConvTypes();
    if (CurUnitType && ItemIndex >= 0 && ItemIndex < ConvTypes->count()) {
        // Replaces the first-unit default that FillConvTypes chose with the unit on line
        // ItemIndex.
        CurUnit = CurUnitType->FindUnit(ConvTypes->item(ItemIndex)->text().toStdString());
        FillConvResults();
    }
}

void TfmMain::FillConvTypes()
{
    if (!CurUnitType)
        return;
    TStringList names;
    CurUnitType->GetUnitNames(names);
    {
        // Blocks itemSelectionChanged while the list is rebuilt, so ConvTypesClick does not run
        // against a half-filled list.
        const QSignalBlocker blocker(ConvTypes);
        ConvTypes->clear();
        for (const std::string &name : names)
            ConvTypes->addItem(qs(name));
    }
    // The first unit becomes current although no line is highlighted; an empty group has no
    // current unit.
    CurUnit = ConvTypes->count() == 0 ? nullptr : CurUnitType->FindUnit(ConvTypes->item(0)->text().toStdString());
    lbMainUnit->setText(qs(CurUnitType->InternationalUnit));
    lbMainUnit->adjustSize();
    FillConvResults();
}

void TfmMain::FillConvResults()
{
    // Cleared first, so a null CurUnit leaves an empty result list.
    ConvResults->clear();
    if (!CurUnit)
        return;
    const double rate = CurUnit->Dynameter;
    // The amount typed by the user, with 1.0 as the fallback that StrToFloatDef returns.
    const double amount = vcl::StrToFloatDef(ConvValue->text().toStdString(), 1.0);
    StatusBar->SetPanelText(1, qs(CurUnit->Name));
    StatusBar->SetPanelText(2, qs("倍率:" + vcl::FloatToStr(rate)));
    // One line per unit of the group, in catalogue order, including the current unit itself.
    for (int i = 0; CurUnitType && i < CurUnitType->Units.Count(); ++i) {
        const TUnit *unit = CurUnitType->Units[i];
        // Scales the amount through vcl::MulDiv by the unit's Dynameter and the current unit's
        // rate; a rate of 0 is the EMathError case handled in the constructor.
        const double x = vcl::MulDiv(amount, unit->Dynameter, rate);
        ConvResults->addItem(qs(vcl::FloatToStr(x) + "  " + unit->Name));
    }
}

void TfmMain::ConvFamiliesChange()
{
    // Without tabs, TabIndex has no caption to look up.
    if (ConvFamilies->Count() == 0)
        return;
    CurUnitType = Manager->FindUnitType(ConvFamilies->Caption(ConvFamilies->TabIndex()));
    FillConvTypes();
}

void TfmMain::ConvTypesClick()
{
    // An emptied list leaves no current unit, and the results are left as they are.
    if (ConvTypes->count() == 0) {
        CurUnit = nullptr;
        return;
    }
    const int line = highlightedType();
    if (line < 0)
        return;
    // The unit is looked up by the text of its line, so unit names within a group must be unique.
    CurUnit = CurUnitType ? CurUnitType->FindUnit(ConvTypes->item(line)->text().toStdString()) : nullptr;
    FillConvResults();
}

void TfmMain::FormDestroy()
{
    delete Manager;
    Manager = nullptr;
}


// ---- unit commands
void TfmMain::AddUnitClick()
{
    if (!CurUnitType)
        return;
    // The dialog lives for this scope through the global fmUnitOpt, which AddUnitFromDialog reads,
    // so it must be called before the scope ends.
    vcl::TDialogScope<TfmUnitOpt> dialog(fmUnitOpt, this);
    if (dialog->ShowModal() != vcl::mrOk)
        return;
    AddUnitFromDialog();
}

void TfmMain::AddUnitFromDialog()
{
    auto unit = std::make_unique<TUnit>();
    unit->Name = fmUnitOpt->edtName->text().toStdString();
    // The rate is converted before the unit is offered, so a failed conversion leaves the group
    // unchanged.
    unit->Dynameter = vcl::StrToFloat(fmUnitOpt->edtDynameter->text().toStdString());
    unit->Remark = fmUnitOpt->edtRemark->text().toStdString();
    CurUnitType->AppendUnit(unit); // a refused unit is freed here
    FillConvTypes();
}

void TfmMain::EditUnitClick()
{
    if (!CurUnitType || !CurUnit)
        return;
    vcl::TDialogScope<TfmUnitOpt> dialog(fmUnitOpt, this);
    dialog->edtName->setText(QString::fromStdString(CurUnit->Name));
    dialog->edtDynameter->setText(QString::fromStdString(vcl::FloatToStr(CurUnit->Dynameter)));
    dialog->edtRemark->setText(QString::fromStdString(CurUnit->Remark));
    if (dialog->ShowModal() != vcl::mrOk)
        return;
    const std::string name = dialog->edtName->text().toStdString();
    // The rate first: a failed conversion leaves the unit as it was.
    const double rate = vcl::StrToFloat(dialog->edtDynameter->text().toStdString());
    // Keeping the unit's own name is allowed; only another unit with the new name is refused.
    if (const TUnit *other = CurUnitType->FindUnit(name); other && other != CurUnit) {
        vcl::MessageBox(this, "已有同名单位", "警告", vcl::MsgButtons::Ok, vcl::MsgIcon::Warning);
        return;
    }
    CurUnit->Name = name;
    CurUnit->Dynameter = rate;
    CurUnit->Remark = dialog->edtRemark->text().toStdString();
    FillConvTypes();
}

void TfmMain::DeleteUnitClick()
{
    if (!CurUnitType || !CurUnit)
        return;
    // A unit no longer in the group gives -1 and nothing is deleted.
    const int index = CurUnitType->Units.IndexOf(CurUnit);
    if (index < 0 || !confirmDelete())
        return;
    // Cleared before Delete, so CurUnit never points at the removed unit.
    CurUnit = nullptr;
    CurUnitType->Units.Delete(index);
    FillConvTypes();
}

bool TfmMain::confirmDelete()
{
    return vcl::MessageBox(this, "确实要删除吗", "警告", vcl::MsgButtons::YesNo, vcl::MsgIcon::Question) == vcl::IDYES;
}

// ---- group commands
void TfmMain::AddTypeClick()
{
    // Read before the dialog, so it is the index that the new tab will have if the group is
    // visible and appended last.
    const int tabs = ConvFamilies->Count();
    vcl::TDialogScope<TfmUnitTypeOpt> dialog(fmUnitTypeOpt, this);
    if (dialog->ShowModal() != vcl::mrOk)
        return;
    auto group = std::make_unique<TUnitType>();
    group->Name = dialog->edtName->text().toStdString();
    group->InternationalUnit = dialog->cboUnit->currentText().toStdString();
    group->Remark = dialog->edtRemark->text().toStdString();
    group->Visible = dialog->ckbVisible->isChecked();
    Manager->AppendUnitType(group); // a refused group is freed here
    FillConvFamilies(tabs, 0);
}

void TfmMain::EditTypeClick()
{
    if (!CurUnitType)
        return;
    // No current tab (-1) falls back to the first tab.
    const int tab = std::max(ConvFamilies->TabIndex(), 0);
    vcl::TDialogScope<TfmUnitTypeOpt> dialog(fmUnitTypeOpt, this);
    dialog->edtName->setText(QString::fromStdString(CurUnitType->Name));
    dialog->cboUnit->setEditText(QString::fromStdString(CurUnitType->InternationalUnit));
    dialog->edtRemark->setText(QString::fromStdString(CurUnitType->Remark));
    dialog->ckbVisible->setChecked(CurUnitType->Visible);
    if (dialog->ShowModal() != vcl::mrOk)
        return;
    const std::string name = dialog->edtName->text().toStdString();
    // Renaming onto another group's name is refused, because groups are found by name.
    if (const TUnitType *other = Manager->FindUnitType(name); other && other != CurUnitType) {
        vcl::MessageBox(this, "已有同名单位组", "警告", vcl::MsgButtons::Ok, vcl::MsgIcon::Warning);
        return;
    }
    CurUnitType->Name = name;
    CurUnitType->InternationalUnit = dialog->cboUnit->currentText().toStdString();
    CurUnitType->Remark = dialog->edtRemark->text().toStdString();
    CurUnitType->Visible = dialog->ckbVisible->isChecked();
    // The group may now be hidden, in which case the tab index is out of range and the current tab
    // is kept.
    FillConvFamilies(tab, 0);
}

void TfmMain::DeleteTypeClick()
{
    if (!CurUnitType)
        return;
    const int index = Manager->UnitTypes.IndexOf(CurUnitType);
    if (index < 0 || !confirmDelete())
        return;
    // Both pointers are cleared before the group and its units are freed.
    CurUnitType = nullptr;
    CurUnit = nullptr;
    Manager->UnitTypes.Delete(index);
    FillConvFamilies(0, 0);
    // FillConvFamilies returns early when no tabs remain, so the lists are cleared here.
    if (ConvFamilies->Count() == 0) {
        CurUnitType = nullptr;
        CurUnit = nullptr;
        ConvTypes->clear();
        ConvResults->clear();
    }
}

// ---- options and saving
void TfmMain::FillTypeVisible()
{
    // Reads the global dialog, so it is called only while fmOption exists.
    QListWidget *list = fmOption->clbTypeVisible;
    list->clear();
    for (int i = 0; i < Manager->UnitTypes.Count(); ++i) {
        const TUnitType *group = Manager->UnitTypes[i];
        auto *line = new QListWidgetItem(QString::fromStdString(group->Name), list);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(group->Visible ? Qt::Checked : Qt::Unchecked);
    }
    // Leaves no current row, so the move buttons see no selection until the user picks a line.
    list->setCurrentRow(-1);
}

void TfmMain::OptionClick()
{
    vcl::TDialogScope<TfmOption> dialog(fmOption, this);
    FillTypeVisible();
    dialog->ckbAtTop->setChecked(Manager->IsAtTop);
    if (dialog->ShowModal() != vcl::mrOk)
        return;
    // Line i is group i, because FillTypeVisible lists the groups in catalogue order and refills
    // the list after every move.
    for (int i = 0; i < Manager->UnitTypes.Count(); ++i)
        Manager->UnitTypes[i]->Visible = dialog->clbTypeVisible->item(i)->checkState() == Qt::Checked;
    Manager->IsAtTop = dialog->ckbAtTop->isChecked();
    SetFormStyle(Manager->IsAtTop ? fsStayOnTop : fsNormal);
    FillConvFamilies(0, 0);
    // The Save item's click, run here so that a failed save ends this command (and frees
    // the dialog) before its error is shown.
    if (Save->isEnabled())
        SaveClick();
}

void TfmMain::SaveClick()
{
    // Saves to the same path the constructor loads from.
    Manager->SaveToFile(ProgramFolder() + "Unit.XML");
}

// ---- clipboard, help, about, exit
void TfmMain::C1Click()
{
    // Cleared first, so with no selected result the clipboard is left empty.
    vcl::ClipboardClear();
    const QList<QListWidgetItem *> selected = ConvResults->selectedItems();
    if (selected.isEmpty())
        return;
    vcl::ClipboardSetText(selected.first()->text().toStdString());
}

void TfmMain::HelpClick()
{
    std::string path = ProgramFolder() + "help.chm";
    // A second path is tried when help.chm is missing from the program folder.
    if (!vcl::FileExists(path))
        path = ProgramFolder() + "help/Velmorin.chm";
    vcl::ShellOpen(path);
}

void TfmMain::AboutClick()
{
    vcl::MessageBox(this, AboutText(), "关于单位换算器", vcl::MsgButtons::Ok, vcl::MsgIcon::Information);
}

void TfmMain::ExitClick()
{
    // Closes the main window; what follows is left to the application loop.
    close();
}

// ---- entry routine ----

int RunVelmorin()
{
    // Passes the title and the global main-window pointer to the shared start-up routine.
    return vcl::RunApplication(AppTitle, fmMain);
}
