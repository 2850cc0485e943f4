#pragma once
// The news window: a borderless, skinned form around a web view that shows the news page.
// It is moved by dragging the middle title picture; two small pictures minimise and close.
#include "ExtCtrls.h"

#include <QWidget>
#include <string>

class QLabel;
class QWebEngineView;

using vcl::AlignControls;
using vcl::SetAlign;
using vcl::TAlign;
using vcl::TImage;

class TfmTessavin : public QWidget {
public:
    TfmTessavin();

    TImage *LeftImage;
    TImage *RightImage;
    QWidget *BottomPanel;
    TImage *BottomLeftImage;
    TImage *BottomCenterImage;
    TImage *BottomRightImage;
    QWidget *TopPanel;
    TImage *GetFTopCenterImage;
    TImage *GetFTopLeftImage;
    TImage *GetFTopRightImage;
    TImage *MinImage;
    TImage *CloseImage;
    QWebEngineView *WebBrowser;
    QLabel *Label1;

    void CloseImageClick();
    void GetFTopCenterImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void GetFTopCenterImageMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void GetFTopCenterImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MinImageClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetClientHeight(int value);
    void SetClientWidth(int value);
};

extern TfmTessavin *fmTessavin;

// Drag state of the title picture.
extern bool Dragging;
extern int GrabX;
extern int GrabY;

// The news page: the server (built-in default, or TESSAVIN_NEWS_SERVER from the
// environment) followed by the fixed path.
std::string NewsPageAddress();
