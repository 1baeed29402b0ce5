#pragma once

#include "toolkit/controls.h"
#include "toolkit/forms.h"

#include <array>
#include <string_view>

namespace rivure {

inline constexpr int HelpTextLines = 56;
extern const std::array<std::string_view, HelpTextLines> HelpText;

// The usage text in an editable memo; shown beside the main window, hidden
// when closed, and keeping its edits until the program ends.
class THelpForm : public TForm {
  public:
    explicit THelpForm(TApplication& application);

    TMemo* HelpMemo;
};

} // namespace rivure
