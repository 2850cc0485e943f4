#pragma once
// A main window started without Unit.XML in the test's folder, and a catalogue built in
// memory; helpers that act on the view as the user does.
#include "Application.h"
#include "GuiTest.h"
#include "Main.h"
#include "Unitmanager.h"

#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct U {
    const char *name;
    double rate;
};

inline QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class MainView : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        vcl::Application->SetTitle("Torvane单位换算器 1.0");
        SetProgramFolder(tmp.path().toStdString()); // no Unit.XML there
        modals.Expect(Press(QMessageBox::Ok));
        form = std::make_unique<TfmMain>();
        ASSERT_EQ(modals.Boxes().size(), 1u);
        modals.Reset();
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        SetProgramFolder("");
        GuiTest::TearDown();
    }

    TUnitType *group(const std::string &name, const std::string &reference, const std::vector<U> &units,
                     bool visible = true)
    {
        auto g = std::make_unique<TUnitType>();
        g->Name = name;
        g->InternationalUnit = reference;
        g->Visible = visible;
        for (const U &u : units) {
            auto unit = std::make_unique<TUnit>();
            unit->Name = u.name;
            unit->Dynameter = u.rate;
            g->AppendUnit(unit);
        }
        return form->Manager->AppendUnitType(g);
    }

    // A click on a line, as the user makes it.
    void highlight(int row)
    {
        QListWidget *list = form->ConvTypes;
        const QRect at = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }
    void selectTab(int index)
    {
        QTabBar *tabs = form->ConvFamilies->Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    QStringList results() const { return lines(form->ConvResults); }
    QString panel(int i) const { return form->StatusBar->PanelText(i); }

    std::unique_ptr<TfmMain> form;
};

// A test whose program folder is its own temporary folder, for runs of the entry routine;
// the main form it made is deleted afterwards.
class ProgramFolderTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        SetProgramFolder(tmp.path().toStdString());
    }
    void TearDown() override
    {
        delete fmMain;
        fmMain = nullptr;
        SetProgramFolder("");
        GuiTest::TearDown();
    }
};

} // namespace testsupport
