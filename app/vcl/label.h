// A text label. AutoSize fits it to its caption; a right-aligned auto-sized label keeps its right
// edge where it was placed and grows to the left.
#pragma once

#include <QLabel>

namespace vcl {

class TLabel : public QLabel {
public:
    TLabel(const QString &caption, QWidget *parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    void SetAutoSize(bool autoSize);
    void SetRightAligned(bool right);

private:
    void FitToCaption();

    bool autoSize_ = true;
    bool rightAligned_ = false;
};

}  // namespace vcl
