// A filled rectangle with a one-pixel black outline.
#pragma once

#include <QColor>
#include <QWidget>

namespace vcl {

class TShape : public QWidget {
public:
    TShape(QColor brush, QWidget *parent);

    QColor Brush() const { return brush_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor brush_;
};

}  // namespace vcl
