#pragma once

#include "toolkit/forms.h"

#include <memory>
#include <string>

namespace rivure {

// A text that sizes itself to its caption, left edge fixed.
class TLabel : public TControl {
  public:
    explicit TLabel(TForm& Owner);
    std::string Caption() const;
    void SetCaption(const std::string& caption);

  protected:
    void fontChanged() override;

  private:
    void autoSize();
};

// A push button: a click of the mouse, Space or Enter (also the keypad's)
// on the focused button raises OnClick once per press, however long the key
// is held. A disabled button raises no click.
class TButton : public TControl {
  public:
    explicit TButton(TForm& Owner);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TNotifyEvent OnClick;
};

// Radio buttons in a captioned frame, in Columns columns, each column filled
// from top to bottom before the next.
class TRadioGroup : public TControl {
  public:
    explicit TRadioGroup(TForm& Owner);
    ~TRadioGroup() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    TStrings& Items();

    // The selected item, -1 for none. Setting it raises no click.
    int ItemIndex() const;
    void SetItemIndex(int index);

    void SetBounds(int left, int top, int width, int height) override;
    // The group's buttons take the focus, never the frame. Tab reaches only
    // the checked button (the first when none is); Up and Left, Down and
    // Right go to the previous or next enabled button, wrapping around, and
    // select it as a click does.
    void SetTabOrder(int order) override;

    // Raised once for every change of the selection made by the user.
    TNotifyEvent OnClick;

  protected:
    void fontChanged() override;

  private:
    class ItemList;
    friend class ItemList;
    void arrange();
    // Called by the backend where the user may have changed the selection:
    // raises OnClick if the selection differs from the one last seen, never
    // while the program sets it. selectionSet notes the program's change.
    void selectionMayHaveChanged();
    void selectionSet() { seenIndex_ = ItemIndex(); }

    std::unique_ptr<ItemList> items_;
    int columns_ = 1;
    bool settingIndex_ = false;
    int seenIndex_ = -1;
};

// A list of rows, not sorted, of which one at a time can be selected. With
// the focus in the list, Up and Down select the row before or after the
// selected one, Home and End the first and last, PageUp and PageDown the row
// a page of rows up or down, and Space the row the keys are on (the first,
// after the list was filled); each stops at the ends.
class TListBox : public TControl {
  public:
    explicit TListBox(TForm& Owner);
    ~TListBox() override;

    // Clearing leaves no row selected; Add appends a row at the end.
    TStrings& Items();
    // The selected row, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetItemHeight(int height);

  private:
    class ItemList;
    std::unique_ptr<ItemList> items_;
};

enum class TScrollStyle { ssNone, ssVertical };

// Editable multi-line text that wraps at its width. Tab leaves it for the
// next tab stop; Escape does nothing in it.
class TMemo : public TControl {
  public:
    explicit TMemo(TForm& Owner);
    ~TMemo() override;
    // One line for each line feed (CR LF) of the text; a lone CR or U+2029
    // is a character of its line. Wrapped lines are not counted.
    TStrings& Lines();
    void SetScrollBars(TScrollStyle style);

  private:
    class LineList;
    std::unique_ptr<LineList> lines_;
};

} // namespace rivure
