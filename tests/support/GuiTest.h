#pragma once
// Offscreen GUI test support: each test gets its own application object and a temporary
// folder, and modal dialogs are answered from a timer. A modal that no test expected is
// closed and fails the test, so a forgotten dialog never hangs the run.
#include "Application.h"

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

// What a message box showed.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

class ModalAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget *modal)>;
    ModalAnswerer();
    // Queues the answer for the next modal window that opens.
    void Expect(Answer answer);
    int Pending() const { return static_cast<int>(answers.size()); }
    const std::vector<SeenBox> &Boxes() const { return boxes; }
    const QStringList &Unexpected() const { return unexpected; }
    void Reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();
    QTimer timer;
    std::deque<Answer> answers;
    std::vector<SeenBox> boxes;
    QStringList unexpected;
    std::vector<QPointer<QWidget>> handled;
};

// Answers: press a standard button of a message box, or click a named button of a dialog.
ModalAnswerer::Answer Press(QMessageBox::StandardButton button);
ModalAnswerer::Answer Click(const char *objectName);
// Runs fn on the modal dialog (fill its fields), then clicks the named button.
ModalAnswerer::Answer Fill(std::function<void(QWidget *modal)> fn, const char *clickObjectName);

// Processes events until pred holds or ms have passed; yields pred().
bool WaitFor(const std::function<bool()> &pred, int ms = 5000);

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A path in the test's own temporary folder.
    QString TempPath(const QString &name) const { return tmp.filePath(name); }
    QTemporaryDir tmp;
    ModalAnswerer modals;
    // Stands in for the program's application object during the test: the forms the test
    // creates through it go first, and the one it found is left as it was.
    vcl::TApplication application;
};

} // namespace testsupport
