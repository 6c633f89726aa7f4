// Opens the screen's context menu: right mouse button, the menu key, or
// Shift+F10 while the screen has the focus.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class ScreenMenuFilter : public QObject {
public:
    using Open = std::function<void(const QPoint &global_pos)>;
    ScreenMenuFilter(QObject *parent, Open open) : QObject(parent), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Open open_;
};
