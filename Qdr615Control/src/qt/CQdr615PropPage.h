// The control's one property page, "General": only a note, no fields.
#pragma once

#include "activex/control_interfaces.h"
#include "activex/dialog_template.h"
#include "com/object.h"

class CQdr615PropPage : public com::Object<activex::PropertyPage> {
public:
    CQdr615PropPage();

    // Dialog resource 200: a child dialog of 250 x 62 dialog units.
    static activex::DialogTemplate PageTemplate();

    std::string caption() override;
    QWidget *create_page(QWidget *parent) override;
    // No field is exchanged: nothing to write to the control.
    com::HResult apply() override;

private:
    activex::DialogTemplate template_;
    QString caption_;
};
