// The About box of the control (dialog resource 1).
#pragma once

#include "activex/dialog_template.h"

class QWidget;

activex::DialogTemplate AboutBoxTemplate();
// Modal; returns when the user closes it. Its result is not looked at.
void ShowAboutBox(QWidget *parent);
