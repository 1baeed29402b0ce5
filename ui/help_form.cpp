#include "ui/help_form.h"

#include <string>

namespace rivure {

THelpForm::THelpForm(TApplication& application) : TForm(application) {
    SetCaption("HelpForm");
    SetBounds(235, 195, 496, 424);
    SetFont({"MS Sans Serif", -13, clWindowText, TFontCharset::Default});

    HelpMemo = new TMemo(*this);
    HelpMemo->SetBounds(24, 8, 457, 377);
    HelpMemo->SetFont({"MS Sans Serif", -17, clBlack, TFontCharset::Ansi});
    HelpMemo->SetScrollBars(TScrollStyle::ssVertical);
    HelpMemo->SetTabOrder(0);
    // Added as one piece: the memo lays its whole text out again for every line added.
    std::string text;
    for (const std::string_view line : HelpText)
        (text += line) += '\n';
    text.pop_back();
    HelpMemo->Lines().Add(text);
    ApplyTabOrder();
    SetName("HelpForm");
    HelpMemo->SetName("HelpMemo");
}

} // namespace rivure
