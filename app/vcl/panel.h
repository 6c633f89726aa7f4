// A container panel. Disabling it disables everything inside it.
#pragma once

#include <QWidget>

namespace vcl {

class TPanel : public QWidget {
public:
    enum class Bevel { None, LoweredInner };

    TPanel(Bevel bevel, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Bevel bevel_;
};

}  // namespace vcl
