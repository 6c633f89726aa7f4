// A modal property sheet: one tab per page, OK (apply every page and close),
// Cancel and Apply.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "activex/control_interfaces.h"

class QTabWidget;

namespace activex {

class PropertySheet : public QDialog {
public:
    PropertySheet(const QString &caption, QWidget *parent);

    // Adds the page's widget as a tab captioned with the page's caption.
    void AddPage(com::Ref<PropertyPage> page);
    QTabWidget *tabs() const { return tabs_; }
    // Applies every page; the first failure ends it.
    com::HResult ApplyAll();

private:
    QTabWidget *tabs_;
    std::vector<com::Ref<PropertyPage>> pages_;
};

}  // namespace activex
