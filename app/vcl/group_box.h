// A captioned frame; children are placed in its own coordinates, frame included.
#pragma once

#include <QGroupBox>

namespace vcl {

class TGroupBox : public QGroupBox {
public:
    TGroupBox(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}
};

}  // namespace vcl
