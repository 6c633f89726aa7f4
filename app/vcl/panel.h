// A container panel. Disabling it disables everything inside it.
#pragma once

#include <QPointer>
#include <QWidget>

namespace vcl {

class TPanel : public QWidget {
public:
    enum class Bevel { None, LoweredInner };

    TPanel(Bevel bevel, QWidget *parent);

    // Draws a focus frame in the panel's own pixels around `child` while the focus is in it:
    // a child that paints all of itself (a control's screen) shows the focus without a pixel
    // of its own changing.
    void SetFocusFrameAround(QWidget *child);
    static constexpr int kFocusFrameGap = 3;  // pixels between the child and the frame

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool FocusInFramedChild() const;

    Bevel bevel_;
    QPointer<QWidget> framed_;
};

}  // namespace vcl
