/*
 * Builds a modal dialog that shows property pages as tabs above a row of Ok, Cancel and Apply
 * buttons. AddPage asks each page for its widget, with the tab widget as its parent, and keeps the
 * page referenced in pages_. Apply runs ApplyAll, which applies the pages in the order they were
 * added and stops at the first failure. Ok closes the dialog only when every page applied, and
 * Cancel rejects without applying anything.
 */
#include "activex/property_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace activex {

PropertySheet::PropertySheet(const QString &caption, QWidget *parent)
    : QDialog(parent), tabs_(new QTabWidget(this)) {
    setWindowTitle(caption);
    setModal(true);
    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (com::succeeded(ApplyAll())) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { ApplyAll(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

void PropertySheet::AddPage(com::Ref<PropertyPage> page) {
    QWidget *widget = page->create_page(tabs_);
    tabs_->addTab(widget, QString::fromStdString(page->caption()));
    pages_.push_back(std::move(page));
}

com::HResult PropertySheet::ApplyAll() {
    for (const com::Ref<PropertyPage> &page : pages_) {
        const com::HResult hr = page->apply();
        if (com::failed(hr)) {
            return hr;
        }
    }
    return com::S_OK;
}

}  // namespace activex
