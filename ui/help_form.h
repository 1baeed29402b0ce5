#pragma once

#include "toolkit/controls.h"
#include "toolkit/forms.h"
#include "ui/help_text.h"

namespace rivure {

// The usage text in an editable memo; shown beside the main window, hidden
// when closed, and keeping its edits until the program ends.
class THelpForm : public TForm {
  public:
    explicit THelpForm(TApplication& application);

    TMemo* HelpMemo;
};

} // namespace rivure
