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

// A push button; a disabled button raises no click.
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
    // The group's buttons take the focus, never the frame.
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

// A list of rows, not sorted, of which one at a time can be selected.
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

// Editable multi-line text that wraps at its width.
class TMemo : public TControl {
  public:
    explicit TMemo(TForm& Owner);
    ~TMemo() override;
    TStrings& Lines();
    void SetScrollBars(TScrollStyle style);

  private:
    class LineList;
    std::unique_ptr<LineList> lines_;
};

} // namespace rivure
