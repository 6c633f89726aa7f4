/*
 * Gives the Qt build its one property page: the constructor reads the page's dialog template and
 * caption once, create_page lays that template out on a new child widget of the frame's parent,
 * and apply succeeds without writing anything back.
 */
#include "CQdr615PropPage.h"

#include <QWidget>

#include "Qdr615Resources.h"

CQdr615PropPage::CQdr615PropPage()
    : template_(PageTemplate()), caption_(LoadResString(IDS_QDR615_PPG_CAPTION)) {}

activex::DialogTemplate CQdr615PropPage::PageTemplate() {
    activex::DialogTemplate page;
    page.place = QRect(0, 0, 250, 62);
    page.font_family = QStringLiteral("MS Sans Serif");
    page.font_points = 8;
    page.items = {
        {activex::DialogItem::Kind::static_text,
         -1,
         QRect(7, 25, 229, 16),
         QStringLiteral(QDR615_TEXT_PPG_BODY),
         {}},
    };
    return page;
}

std::string CQdr615PropPage::caption() {
    return caption_.toStdString();
}

QWidget *CQdr615PropPage::create_page(QWidget *parent) {
    auto *page = new QWidget(parent);
    activex::LayOutDialog(template_, page);
    return page;
}

com::HResult CQdr615PropPage::apply() {
    return com::S_OK;
}
