#include "ui/help_form.h"

#include "rivure_version.h"

#include <string>

namespace rivure {

// The companion tools: PGDPATCH applies a written file to the game
// executable, PGDLIST writes the game's current list as such a file.
const std::array<std::string_view, HelpTextLines> HelpText{
    "RIVUre Version " RIVURE_VERSION,
    "",
    "RIVUre is a WIN95 program that can be used to help ",
    "modify the DRAV of Panzer General 1. ",
    "The DOS program PGDPATCH is needed to actually make the ",
    "changes. PGDPATCH and RIVUre should be installed in a ",
    "directory in the Panzer General directory. E.g. if your ",
    "Panzer General directory is C:\\PG then install RIVUre and ",
    "PGDPATCH in C:\\PG\\DRAV. This is very important since ",
    "RIVUre will look for the equipment and the program files in ",
    "the dat and exe directories.",
    "",
    "When PGDPATCH is used, it makes changes to panzer.exe. You ",
    "should backup this file before changing it. You might also ",
    "want to save a copy of the original DRAV the first time you ",
    "use RIVUre so that you can easily get back to the original ",
    "configuration.",
    "",
    "The DRAV governs which units are available for purchase ",
    "by a country. For example, suppose you wish to add an ",
    "American halftrack to the Russian transports. Start ",
    "RIVUre. You should see a list of equipment in the left hand ",
    "panel and German infantry in the right hand list. (If you ",
    "don't, check that your directory setup is as described ",
    "above.) In order to add the unit, you will have to make room ",
    "for it by removing a unit somewhere else. Choose Poland in ",
    "the Country box and Tank in the Class box. You will see a ",
    "list of tanks in the DRAV box. Click on FPO M5 Stuart to ",
    "highlight it. Click the remove button. You will now see that ",
    "there is 1 slot available and that the Add button is active. ",
    "Select USSR and Transport. You will see that the USSR ",
    "has only a Truck available. In the left box click on the US M2 ",
    "Halftrk then click the Add button. Follow these steps to ",
    "make whatever changes you want. At this point, no change ",
    "has actually been made to the DRAV in the game. To do ",
    "this, click the Write DRAV File. Pick a name f",
    "or saving this DRAV, e.g. HTRACK.txt. (This will write a text ",
    "file that could be edited with Notepad.) Exit RIVUre. In a ",
    "DOS window run PGDPATCH. Enter the command PGDPATCH ",
    "HTRACK.txt. THIS WILL MAKE CHANGES TO THE PG ",
    "GAME PROGRAM. The Polish will not be able to purchase ",
    "the M5 tank. Start a scenario with the modified file and ",
    "check that the USSR can indeed purchase the American ",
    "halftrack. Note: When changing units in the DRAV, the date ",
    "restrictions given in the equipment file still apply. ",
    "",
    "RIVUre and PGDPATCH should be useful for designers of PG ",
    "custom scenarios. PGDPATCH and the appropriate DRAV text ",
    "file can be distributed with the scenario so that the player ",
    "can patch panzer.exe using a supplied batch file. (It would ",
    "be nice to make it easy for him to recover his original file ",
    "too!) Also included in this archive is the DOS program ",
    "PGDLIST which will write a DRAV text file that can be edited. ",
    "Care is needed in doing this to preserve the number of units ",
    "and the structure of the file. RIVUre should be used ",
    "whenever possible to generate the DRAV text file.",
};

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
}

} // namespace rivure
