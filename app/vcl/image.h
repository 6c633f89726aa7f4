// A picture drawn at its natural size from the top-left corner; OnClick fires on a click on it.
#pragma once

#include <QImage>
#include <QWidget>

#include "vcl/notify_event.h"

namespace vcl {

class TImage : public QWidget {
public:
    explicit TImage(QWidget *parent);

    const QImage &Picture() const { return picture_; }
    // With AutoSize the widget takes the picture's size.
    void SetPicture(const QImage &picture, bool autoSize);

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage picture_;
};

}  // namespace vcl
