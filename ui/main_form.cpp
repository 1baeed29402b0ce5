/*
 * Builds the editor's main window and ties its controls to the purchase table and equipment
 * catalogue held in ProgramState. FormCreate loads the purchase list first and the catalogue
 * second, then fills both list boxes. The two radio groups choose the country and class whose list
 * is shown. Add and Remove change the table first and redraw from it afterwards, so the list boxes
 * are only a view and a row number is what links them to the data. Writing goes through a save
 * dialog, a check against the game's own files and then the list writer.
 */
#include "ui/main_form.h"

#include "dravfile/writer.h"
#include "model/countries.h"
#include "platform/code_page_1252.h"
#include "platform/path_text.h"
#include "ui/help_form.h"
#include "ui/program_state.h"

#include <optional>
#include <string>
#include <utility>

namespace rivure {

namespace {

const TFont WindowFont{"MS Sans Serif", -17, clBlack, TFontCharset::Ansi};
const TFont SlotsFont{"MS Sans Serif", -17, clGreen, TFontCharset::Ansi};
const TFont GroupFont{"MS Sans Serif", -13, clBlack, TFontCharset::Ansi};

// Hands back the control under its own type, so that creating and placing it fit in one expression
// and the caller can still reach members of TLabel, TButton and the like.
template <class Control>
Control* place(Control* control, int left, int top, int width, int height) {
    control->SetBounds(left, top, width, height);
    return control;
}

TLabel* label(TForm& form, const char* caption, int left, int top, int width, int height) {
    TLabel* result = place(new TLabel(form), left, top, width, height);
    result->SetCaption(caption);
    return result;
}

TButton* button(TForm& form, const char* caption, int left, int top, int width, int height,
                int tabOrder) {
    TButton* result = place(new TButton(form), left, top, width, height);
    result->SetCaption(caption);
    result->SetTabOrder(tabOrder);
    return result;
}

// N comes from the label array, so class and country groups share this code although their label
// counts may differ.
template <std::size_t N>
TRadioGroup* radioGroup(TForm& form, const char* caption,
                        const std::array<std::string_view, N>& items, int itemIndex, int left,
                        int top, int width, int height, int tabOrder) {
    TRadioGroup* result = place(new TRadioGroup(form), left, top, width, height);
    result->SetFont(GroupFont);
    result->SetCaption(caption);
    result->SetColumns(3);
    // Rows are added in array order, so a row's number is its index in items. The click handlers
    // rely on this when they use ItemIndex() as the class or country number and as an index into
    // the label arrays.
    for (const std::string_view item : items)
        result->Items().Add(std::string(item));
    // Set after the rows exist, so that the index names a row already there.
    result->SetItemIndex(itemIndex);
    result->SetTabOrder(tabOrder);
    return result;
}

TListBox* listBox(TForm& form, int left, int top, int width, int height, int tabOrder) {
    TListBox* result = place(new TListBox(form), left, top, width, height);
    result->SetItemHeight(20);
    result->SetTabOrder(tabOrder);
    return result;
}

} // namespace

TForm1::TForm1(TApplication& application, ProgramState& state, std::string ownPath)
    : TForm(application), state_(state), ownPath_(std::move(ownPath)) {
    SetCaption("DRAV Edit");
    SetBounds(159, 124, 640, 480);
    SetPosition(TPosition::poScreenCenter);
    SetFont(WindowFont);

    Label1 = label(*this, "Available Units", 56, 128, 110, 20);
    Label2 = label(*this, "DRAV", 496, 128, 45, 20);
    Label3 = label(*this, "Slots Available:", 264, 168, 114, 20);
    SlotsLbl = label(*this, "0", 312, 192, 9, 20);
    SlotsLbl->SetFont(SlotsFont);
    // This caption and the next are fixed text that stays until the first click on a radio group,
    // since FormCreate does not set them. They have to agree with DefaultCountry and DefaultClass:
    // whoever changes a default changes the caption too.
    CountryLbl = label(*this, "German", 280, 120, 60, 20);
    ClassLbl = label(*this, "Infantry", 288, 144, 55, 20);
    ClassRG = radioGroup(*this, "Class", ClassLabels, DefaultClass, 8, 8, 305, 105, 0);
    CountryRG = radioGroup(*this, "Country", CountryLabels, DefaultCountry, 320, 8, 305, 105, 1);
    AvailLB = listBox(*this, 16, 152, 217, 289, 2);
    CurrentLB = listBox(*this, 416, 152, 193, 289, 3);
    AddBtn = button(*this, "Add", 280, 216, 75, 25, 4);
    RemoveBtn = button(*this, "Remove", 280, 248, 75, 25, 5);
    ReadDRAVBtn = button(*this, "Read DRAV File", 248, 312, 153, 25, 6);
    ReadDRAVBtn->SetEnabled(false);
    GetDRAVBtn = button(*this, "Get Current DRAV", 248, 344, 153, 25, 7);
    GetDRAVBtn->SetEnabled(false);
    WriteDRAVBtn = button(*this, "Write DRAV File", 248, 376, 153, 25, 8);
    OpenDialog1 = new TOpenDialog(*this);
    SaveDialog1 = new TSaveDialog(*this);
    HelpBtn = button(*this, "Help", 288, 416, 75, 25, 9);
    ApplyTabOrder();
    const std::pair<TComponent*, const char*> names[] = {{this, "Form1"},
                                                         {ClassRG, "ClassRG"},
                                                         {CountryRG, "CountryRG"},
                                                         {AvailLB, "AvailLB"},
                                                         {CurrentLB, "CurrentLB"},
                                                         {Label1, "Label1"},
                                                         {Label2, "Label2"},
                                                         {AddBtn, "AddBtn"},
                                                         {RemoveBtn, "RemoveBtn"},
                                                         {Label3, "Label3"},
                                                         {SlotsLbl, "SlotsLbl"},
                                                         {CountryLbl, "CountryLbl"},
                                                         {ClassLbl, "ClassLbl"},
                                                         {ReadDRAVBtn, "ReadDRAVBtn"},
                                                         {GetDRAVBtn, "GetDRAVBtn"},
                                                         {WriteDRAVBtn, "WriteDRAVBtn"},
                                                         {OpenDialog1, "OpenDialog1"},
                                                         {SaveDialog1, "SaveDialog1"},
                                                         {HelpBtn, "HelpBtn"}};
    for (const auto& [component, name] : names)
        component->SetName(name);

    // Wired last: building the window raises no event.
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    ClassRG->OnClick = [this](TObject* sender) { ClassRGClick(sender); };
    CountryRG->OnClick = [this](TObject* sender) { CountryRGClick(sender); };
    AddBtn->OnClick = [this](TObject* sender) { AddBtnClick(sender); };
    RemoveBtn->OnClick = [this](TObject* sender) { RemoveBtnClick(sender); };
    WriteDRAVBtn->OnClick = [this](TObject* sender) { WriteDRAVBtnClick(sender); };
    HelpBtn->OnClick = [this](TObject* sender) { HelpBtnClick(sender); };
}

// When the purchase list does not load, the window keeps its initial empty lists and its slot
// count of 0. The free slots depend on the purchase table alone and can be shown before the
// catalogue is read; the list boxes need unit names and so come last.
void TForm1::FormCreate(TObject*) {
    if (!LoadPurchaseList(ownPath_, state_.Paths, state_.RawPurchaseList, state_.Purchases))
        return;
    showFreeSlots();
    if (!LoadEquipmentImage()) {
        Close();
        return;
    }
    FillCurrentLB();
    FillAvailLB();
}

// Only a file that cannot be opened leads to the dialog, and only once: the second result is
// final, while the other failures go straight to their message. The path chosen is kept in
// state_.Paths, which WriteDRAVBtnClick later hands to isGameFile, so the check there knows the
// file really in use.
bool TForm1::LoadEquipmentImage() {
    EquipmentLoadResult result = loadEquipmentFile(state_.Paths.EquipmentPath, state_.Catalogue);
    if (result.outcome == EquipmentLoad::CannotOpen) {
        OpenDialog1->SetTitle("Open Equipment File");
        OpenDialog1->SetFilter("Eqp files (*.eqp)|*.eqp|All files (*.*)|*.*");
        // Where the file was looked for, else where the program is.
        std::string start = existingDirectory(directoryOf(state_.Paths.EquipmentPath));
        OpenDialog1->SetInitialDir(TFileName(start.empty() ? directoryOf(ownPath_) : start));
        // The answer is not looked at: whatever name the dialog holds is tried, and one that
        // cannot be loaded ends in a message below.
        OpenDialog1->Execute();
        state_.Paths.EquipmentPath = OpenDialog1->FileName().Bytes();
        result = loadEquipmentFile(state_.Paths.EquipmentPath, state_.Catalogue);
    }
    switch (result.outcome) {
    case EquipmentLoad::Loaded:
        return true;
    case EquipmentLoad::CannotOpen:
    case EquipmentLoad::NotAFile:   // a device or a pipe: never read, never waited for
    case EquipmentLoad::CannotRead: // never a catalogue of the names that were not read
        Application().ShowMessageBox("Could not open the Equipment file       closing now",
                                     "Fatal File Error", mbOk);
        return false;
    case EquipmentLoad::TooLarge:
        Application().ShowMessageBox("Equipment file is invalid, too large,     closing now",
                                     "Fatal File Error", mbOk);
        return false;
    }
    // Each case above returns, so only an outcome without a case gets here; it counts as a
    // failure.
    return false;
}

// Called after loading and after each successful add or remove, so that Add goes off when the
// table takes no more and comes back once a removal makes room. Changing country or class leaves
// the count alone and needs no call.
void TForm1::showFreeSlots() {
    SlotsLbl->SetCaption(std::to_string(state_.Purchases.FreeSlots()));
    AddBtn->SetEnabled(state_.Purchases.CanAdd());
}

// Rows follow the order of the class list, so a row number is also the unit's position there,
// which RemoveBtnClick depends on. Sorting or skipping rows here would make it remove the wrong
// unit.
void TForm1::FillCurrentLB() {
    CurrentLB->Items().Clear();
    for (const std::int32_t unit :
         state_.Purchases.ClassListUnits(CountryRG->ItemIndex(), ClassRG->ItemIndex()))
        CurrentLB->Items().Add(ansiToUtf8(state_.Catalogue.UnitName(unit)));
}

// Refills state_.AvailUnit together with the rows: row 2 shows the unit in AvailUnit[2], and
// AddBtnClick adds that entry. The two must change together, or Add would take a unit other than
// the one shown.
void TForm1::FillAvailLB() {
    AvailLB->Items().Clear();
    const int rows = state_.Catalogue.unitsOfClass(ClassRG->ItemIndex(), state_.AvailUnit);
    for (int row = 0; row < rows; ++row)
        AvailLB->Items().Add(ansiToUtf8(availableRowText(state_.Catalogue, state_.AvailUnit[row])));
}

// Both lists depend on the class. The caption changes only for a valid index, because ItemIndex()
// is used directly as an index into ClassLabels.
void TForm1::ClassRGClick(TObject*) {
    FillCurrentLB();
    FillAvailLB();
    if (validClass(ClassRG->ItemIndex()))
        ClassLbl->SetCaption(std::string(ClassLabels[ClassRG->ItemIndex()]));
}

// The available units are chosen by class alone, so that list and its AvailUnit entries stay as
// they are.
void TForm1::CountryRGClick(TObject*) {
    FillCurrentLB();
    if (validCountry(CountryRG->ItemIndex()))
        CountryLbl->SetCaption(std::string(CountryAdjectives[CountryRG->ItemIndex()]));
}

void TForm1::AddBtnClick(TObject*) {
    const int row = AvailLB->ItemIndex();
    // A negative row means no selection. AvailUnit has a fixed size, so entries at or past the row
    // count stand behind no visible row and must not be added; the last test keeps the index
    // inside the array.
    if (row < 0 || row >= AvailLB->Items().Count() || row >= AvailUnitEntries)
        return;
    if (!state_.Purchases.AddUnit(CountryRG->ItemIndex(), ClassRG->ItemIndex(),
                                  state_.AvailUnit[row]))
        return;
    showFreeSlots();
    FillCurrentLB();
}

// Removes by position, not by unit number, so when a unit is listed twice the selected entry is
// the one meant. The row is passed on unchecked, and a false result leaves the display untouched.
void TForm1::RemoveBtnClick(TObject*) {
    if (!state_.Purchases.RemoveUnit(CountryRG->ItemIndex(), ClassRG->ItemIndex(),
                                     CurrentLB->ItemIndex()))
        return;
    showFreeSlots();
    FillCurrentLB();
}

void TForm1::WriteDRAVBtnClick(TObject*) {
    SaveDialog1->SetDefaultExt("TXT");
    SaveDialog1->SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    SaveDialog1->SetTitle("Save an ASCII DRAV file");
    SaveDialog1->SetInitialDir(
        TFileName(lastWrittenDir_.empty() ? directoryOf(ownPath_) : lastWrittenDir_));
    if (!SaveDialog1->Execute())
        return;
    const std::string& target = SaveDialog1->FileName().Bytes();
    std::string error;
    if (isGameFile(target, state_.Paths, error)) {
        // The dialog is closed by now: the message says how to try again.
        Application().ShowMessageBox(SaveDialog1->FileName().Text() +
                                         " is one of the game's files, so nothing was written; "
                                         "click Write DRAV File again and choose another name.",
                                     "Write DRAV File", mbOk | mbIconWarning);
        return;
    }
    if (writeListFile(target, state_.Purchases, state_.Catalogue, error)) {
        // Remembered only after a successful write, so a cancelled, refused or failed save does
        // not move the directory where the next dialog opens.
        lastWrittenDir_ = directoryOf(target);
        return;
    }
    // Makes the message start like a sentence: for 'c', 99 - 97 + 65 gives 67, 'C'. Only the ASCII
    // letters a to z are touched, so a message that starts with a path separator or a byte of a
    // longer character keeps it.
    if (!error.empty() && error[0] >= 'a' && error[0] <= 'z')
        error[0] = static_cast<char>(error[0] - 'a' + 'A');
    // The core's messages name the file as the file system does.
    Application().ShowMessageBox(TFileName(error).Text(), "Write DRAV File", mbOk | mbIconWarning);
}

// Shows the one help window kept in the program state, so text edited there is still present when
// it is opened again. Until that window exists the pointer is null and a click does nothing.
void TForm1::HelpBtnClick(TObject*) {
    if (state_.HelpForm)
        state_.HelpForm->Show();
}

} // namespace rivure
