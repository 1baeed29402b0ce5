#pragma once

#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/forms.h"

#include <string>

namespace rivure {

struct ProgramState;

// The editor's main window: one class list of the purchase table at a time,
// beside the catalogue's units of that class.
class TForm1 : public TForm {
  public:
    // ownPath: the program's own file, from which the game is found.
    TForm1(TApplication& application, ProgramState& state, std::string ownPath);

    TRadioGroup* ClassRG;
    TRadioGroup* CountryRG;
    TListBox* AvailLB;
    TListBox* CurrentLB;
    TLabel* Label1;
    TLabel* Label2;
    TButton* AddBtn;
    TButton* RemoveBtn;
    TLabel* Label3;
    TLabel* SlotsLbl;
    TLabel* CountryLbl;
    TLabel* ClassLbl;
    TButton* ReadDRAVBtn;
    TButton* GetDRAVBtn;
    TButton* WriteDRAVBtn;
    TOpenDialog* OpenDialog1;
    TSaveDialog* SaveDialog1;
    TButton* HelpBtn;

    void FormCreate(TObject* Sender);
    void CountryRGClick(TObject* Sender);
    void ClassRGClick(TObject* Sender);
    void WriteDRAVBtnClick(TObject* Sender);
    void RemoveBtnClick(TObject* Sender);
    void AddBtnClick(TObject* Sender);
    void HelpBtnClick(TObject* Sender);

  private:
    void FillCurrentLB();
    void FillAvailLB();
    // False when the equipment file is unusable: the user has been told and
    // the application is to end.
    bool LoadEquipmentImage();
    void showFreeSlots();

    ProgramState& state_;
    std::string ownPath_;
    // Where the save dialog opens: the directory of the last file written.
    std::string lastWrittenDir_;
};

} // namespace rivure
