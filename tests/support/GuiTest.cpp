/*
 * Answers modal windows in offscreen GUI tests. A 10 ms timer polls the active modal widget, and
 * each new visible modal is handled once. For a message box it records the title, text, icon,
 * buttons and default button, then runs the next queued answer on the modal. When no answer is
 * queued, the modal is logged as unexpected and rejected or closed. An event filter forgets a
 * modal once it hides. GuiTest clears the answerer before each test and fails at teardown on
 * unexpected modals or unused answers.
 */
#include "GuiTest.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QElapsedTimer>

namespace testsupport {

ModalAnswerer::ModalAnswerer()
{
    // Polling works because a modal's exec() runs a nested event loop in which this timer still
    // fires, while the test's own code stays blocked.
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [this] { poll(); });
    timer.start();
}

void ModalAnswerer::Expect(Answer answer)
{
    answers.push_back(std::move(answer));
}

void ModalAnswerer::Reset()
{
    answers.clear();
    boxes.clear();
    unexpected.clear();
    handled.clear();
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    // The QPointers in handled turn null when their widget is deleted, so a deleted dialog never
    // matches here.
    for (const auto &seen : handled)
        if (seen == modal)
            return;
    handled.emplace_back(modal);
    modal->installEventFilter(this); // a dialog shown again is a new modal
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        QMessageBox::StandardButton def = QMessageBox::NoButton;
        if (box->defaultButton())
            def = box->standardButton(box->defaultButton());
        boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), def});
    }
    // Rejecting the unexpected dialog ends its exec(), so the test goes on and TearDown reports it
    // instead of the run hanging.
    if (answers.empty()) {
        QString what = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            what += QStringLiteral(": ") + box->text();
        unexpected << what;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        return;
    }
    // The answer is popped before it runs, so a modal opened from inside it meets the next answer
    // on a later poll.
    Answer answer = std::move(answers.front());
    answers.pop_front();
    answer(modal);
}

bool ModalAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide)
        std::erase_if(handled, [watched](const QPointer<QWidget> &w) { return w.isNull() || w == watched; });
    return false;
}

ModalAnswerer::Answer Press(QMessageBox::StandardButton button)
{
    return [button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr) << "expected a message box, got " << modal->windowTitle().toStdString();
        QAbstractButton *b = box->button(button);
        ASSERT_NE(b, nullptr) << "the message box has no such button";
        b->click();
    };
}

ModalAnswerer::Answer Click(const char *objectName)
{
    return Fill([](QWidget *) {}, objectName);
}

ModalAnswerer::Answer Fill(std::function<void(QWidget *)> fn, const char *clickObjectName)
{
    // The button name is converted to a QString once, when the answer is built, not each time it
    // runs.
    return [fn = std::move(fn), name = QString::fromUtf8(clickObjectName)](QWidget *modal) {
        fn(modal);
        auto *b = modal->findChild<QAbstractButton *>(name);
        if (!b) {
            ADD_FAILURE() << "no button " << name.toStdString() << " in " << modal->windowTitle().toStdString();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            return;
        }
        b->click();
    };
}

bool WaitFor(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Each round processes events for at most 20 ms; pred is asked once more after the deadline,
    // so the result shows the final state.
    while (!pred() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

void GuiTest::SetUp()
{
    ASSERT_TRUE(tmp.isValid());
    modals.Reset();
}

void GuiTest::TearDown()
{
    EXPECT_TRUE(modals.Unexpected().isEmpty())
        << "modal windows nobody answered: " << modals.Unexpected().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(modals.Pending(), 0) << "expected modal windows that never opened";
}

} // namespace testsupport
