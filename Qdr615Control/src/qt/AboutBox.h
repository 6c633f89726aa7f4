// The About box of the control (dialog resource 1).
#pragma once

#include "activex/dialog_template.h"

#include "ScreenToolkit.h"

activex::DialogTemplate AboutBoxTemplate();
