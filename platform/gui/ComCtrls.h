#pragma once
// Common controls of the class library on Qt: a tab control with one shared client area,
// up-down buttons bound to an edit box, a status bar of panels, and anchors that keep
// children at their design distance from the edges of their parent.
#include <QObject>
#include <QRect>
#include <QSize>
#include <QStatusBar>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTabBar;
class QToolButton;

namespace vcl {

enum Anchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// Keeps children at their design positions relative to the anchored edges of their parent.
class Anchors : public QObject {
public:
    Anchors(QWidget *parent, QSize design);
    void Add(QWidget *child, int sides) { entries.push_back({child, child->geometry(), sides}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    struct Entry {
        QWidget *child;
        QRect design;
        int sides;
    };
    QWidget *parent;
    QSize design;
    std::vector<Entry> entries;
};

// A row of tabs over one shared client area: the tabs only select what the area shows.
// Children are placed in the control's own coordinates, the tab row included.
class TTabControl : public QWidget {
public:
    explicit TTabControl(QWidget *parent);
    QTabBar *Tabs() const { return tabs; }
    int Count() const;
    int TabIndex() const;
    // The pane below the row of tabs, inside its frame.
    QRect DisplayRect() const;
    // The name a tab stands for; its caption shows the name as it is.
    std::string Caption(int index) const;
    // Replaces the tabs, name by name; the first tab is selected afterwards.
    void SetCaptions(const std::vector<std::string> &names);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The pane with its frame.
    QRect paneRect() const;
    int frameWidth() const;
    QTabBar *tabs;
};

// Up-down arrows bound to an edit box: each step moves Position by 1 between Min and Max,
// without wrapping, and writes the new position into the edit's text. The Up and Down keys
// in the edit step as the arrows do.
class TUpDown : public QWidget {
public:
    TUpDown(QWidget *parent, QLineEdit *associate);
    int Min = -32000;
    int Max = 32000;
    int Position = 1;
    void Step(int delta);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *associate;
    QToolButton *up;
    QToolButton *down;
};

// A status bar of fixed-width panels side by side from its left edge.
class TStatusBar : public QStatusBar {
public:
    explicit TStatusBar(QWidget *parent);
    void AddPanel(int width);
    int PanelCount() const { return static_cast<int>(panels.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePanels();
    std::vector<QLabel *> panels;
};

} // namespace vcl
