#include "vcl/scroll_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>

namespace vcl {

namespace {

// Without a page size the thumb is a square as thick as the bar, whatever the range; the
// toolkit would otherwise size it by the large change and shrink it to a sliver.
class SquareThumbStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        if (metric == PM_ScrollBarSliderMin && widget)
            return qMin(widget->width(), widget->height());
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle *ScrollBarStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new SquareThumbStyle;
        style->setParent(qApp);  // goes with the application object
    }
    return style;
}

}  // namespace

TScrollBar::TScrollBar(Qt::Orientation kind, QWidget *parent) : QScrollBar(kind, parent) {
    // Reached with Tab or a click; arrows and Page Up/Down move it.
    setFocusPolicy(Qt::StrongFocus);
    setSingleStep(1);
    setTracking(true);
    setStyle(ScrollBarStyle());  // report every position while dragging, not only on release
    connect(this, &QAbstractSlider::valueChanged, this, [this] { Fire(OnChange); });
}

void TScrollBar::keyPressEvent(QKeyEvent *event) {
    // The toolkit inverts the arrow keys of a horizontal scroll bar (its controls are inverted
    // for the wheel); a user expects Left to go left.
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            triggerAction(SliderSingleStepSub);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            triggerAction(SliderSingleStepAdd);
            break;
        case Qt::Key_PageUp:
            triggerAction(SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            triggerAction(SliderPageStepAdd);
            break;
        case Qt::Key_Home:
            triggerAction(SliderToMinimum);
            break;
        case Qt::Key_End:
            triggerAction(SliderToMaximum);
            break;
        default:
            QScrollBar::keyPressEvent(event);
            return;
    }
    event->accept();
}

}  // namespace vcl
