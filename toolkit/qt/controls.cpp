/*
 * Implements the label, button, radio group and list box over Qt widgets. Each constructor makes
 * its widget, wraps it with qt::makePeer and hands it to TControl, which puts it under the form's
 * widget; later calls fetch it back with qt::as or qt::widgetOf, and texts cross in both
 * directions through qt::text. The radio group and the list box show their entries as TStrings,
 * through an ItemList that acts on the widgets at once. User input comes back by Qt signals: a
 * button's click runs OnClick through Dispatch, and a newly checked radio button moves the group's
 * tab stop before the selection is reported.
 */
#include "toolkit/controls.h"

#include "toolkit/qt/qt_support.h"
#include "toolkit/qt/test_access.h"
#include "toolkit/shared.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace rivure {

namespace {

// Rows of a fixed height holding one line of plain text each. A row is
// painted as the style paints an item view's text row, with one drawText
// instead of the style's general item layout (icons, check boxes, wrapping,
// eliding); the row with the focus frame is left to the style.
class RowDelegate final : public QStyledItemDelegate {
  public:
    RowDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}
    // The width stays the style's own; only the height is replaced, so every row gets height_
    // whatever its font or text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (option.state & QStyle::State_HasFocus) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* view = option.widget;
        // With a view at hand its own enabled state decides, and the option's state flag serves
        // only without one. An enabled view outside the active window then falls to the Inactive
        // colours, while a disabled one stays Disabled in either case.
        QPalette::ColorGroup group =
            (view ? view->isEnabled() : (option.state & QStyle::State_Enabled) != 0)
                ? QPalette::Normal
                : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        const QStyle* style = view ? view->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        // The painter is shared with the rows painted after this one, so the font and pen set here
        // are put back at the end.
        painter->save();
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // Where the style's item layout puts the line: centred in the row,
        // the half pixel rounded down the row, the baseline one ascent below.
        const QFontMetricsF metrics(option.font);
        // For a row 16 high and a font 13 high, (16 - 13) / 2 is 1.5, which qRound makes 2: the
        // text's top lies 2 pixels below the row's.
        const qreal top = option.rect.y() + qRound((option.rect.height() - metrics.height()) / 2);
        painter->drawText(QPointF(option.rect.x() + margin, top + metrics.ascent()),
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

  private:
    int height_;
};

// A frame whose caption interrupts its top line, the caption's middle on the
// line, so that the buttons have the room below the caption's height.
class CaptionedFrame final : public QGroupBox {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // An etched line, drawn here: the styles' group frames keep their
        // own room for a caption above the line.
        const QRect line = rect().adjusted(0, metrics.height() / 2, -1, -1);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(line.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        // The light rectangle is the dark one moved by one pixel right and down, which gives the
        // etched look. drawRect's stroke reaches one pixel past the given width and height, hence
        // the earlier shrinking: in a frame 100 wide the dark line covers columns 0 to 98 and the
        // light one 1 to 99.
        painter.drawRect(line.adjusted(1, 1, 0, 0));
        if (title().isEmpty())
            return;
        const QRect text(8, 0, metrics.horizontalAdvance(title()), metrics.height());
        // Must come after both rectangles: it wipes the top line behind the caption, with 2 pixels
        // to spare on each side, before the text is drawn.
        painter.fillRect(text.adjusted(-2, 0, 2, 0), palette().window());
        style()->drawItemText(&painter, text, Qt::AlignLeft | Qt::AlignVCenter, palette(),
                              isEnabled(), title(), QPalette::WindowText);
    }
};

// Return and the keypad's Enter press the focused button, as Space does.
class PushButton final : public QPushButton {
  protected:
    // A held key clicks only once here, as its repeats go on to QPushButton's own handling.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !event->isAutoRepeat()) {
            event->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// A radio button of a group. The arrow keys go to the previous (Up, Left) or
// next (Down, Right) enabled item in the items' order, wrapping around, and
// select it as a click does.
class RadioItem final : public QRadioButton {
  public:
    // The items are held by reference to the group's own vector, so a button made early also sees
    // those added after it. The vector must outlive the buttons' key handling.
    RadioItem(const QString& text, QWidget* parent, std::vector<QRadioButton*>& items)
        : QRadioButton(text, parent), items_(items) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        int step = 0;
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            step = 1;
            break;
        default:
            QRadioButton::keyPressEvent(event);
            return;
        }
        event->accept();
        const int count = static_cast<int>(items_.size());
        const auto self = std::find(items_.begin(), items_.end(), this);
        if (self == items_.end())
            return;
        int index = static_cast<int>(self - items_.begin());
        // Tries each other item at most once and stops before coming back to this one, so nothing
        // happens when all the others are disabled. Adding count keeps the remainder from going
        // negative: from item 0 of 3, Up gives (0 - 1 + 3) % 3 = 2.
        for (int tried = 1; tried < count; ++tried) {
            index = (index + step + count) % count;
            QRadioButton* next = items_[static_cast<std::size_t>(index)];
            if (!next->isEnabled())
                continue;
            // The focus moves even if the item is already checked; the click is left out then, so
            // no second selection is made.
            next->setFocus(Qt::OtherFocusReason);
            if (!next->isChecked())
                next->click();
            return;
        }
    }

  private:
    std::vector<QRadioButton*>& items_;
};

// A list's keys as a list box's: Up, Down, Home, End, PageUp and PageDown
// move to a row and select it; Space selects the row the keys are on (the
// first after the list was filled).
class ListWidget final : public QListWidget {
  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int count = this->count();
        const int caret = std::max(0, currentRow());
        // One row less than fits, so that a row of the old page stays in sight: 160 pixels of
        // 16-pixel rows give 10 - 1 = 9. An empty list has a size hint of -1, which the inner max
        // keeps from becoming the divisor.
        const int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)) - 1);
        int row = -1;
        switch (event->key()) {
        case Qt::Key_Up:
            row = caret - 1;
            break;
        case Qt::Key_Down:
            // With no current row caret is already 0, and caret + 1 would skip the first row.
            row = currentRow() < 0 ? 0 : caret + 1;
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_End:
            row = count - 1;
            break;
        case Qt::Key_PageUp:
            row = caret - page;
            break;
        case Qt::Key_PageDown:
            row = caret + page;
            break;
        case Qt::Key_Space:
            row = caret;
            break;
        default:
            QListWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        // Has to precede the clamp, whose upper bound would be -1, below its lower one. The key
        // still counts as handled.
        if (count == 0)
            return;
        // Moves past either end stop at the end: in 5 rows, PageDown from row 3 by 9 asks for row
        // 12 and gets 4.
        row = std::clamp(row, 0, count - 1);
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(row));
    }
};

} // namespace

// TLabel

TLabel::TLabel(TForm& Owner) : TControl(Owner, qt::makePeer(new QLabel)) {
    QLabel* label = qt::as<QLabel>(*this);
    // A caption that looks like markup is shown as typed; by default QLabel would guess whether it
    // is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(false);
}

std::string TLabel::Caption() const {
    return qt::text(qt::as<QLabel>(*this)->text());
}

void TLabel::SetCaption(const std::string& caption) {
    qt::as<QLabel>(*this)->setText(qt::text(caption));
    autoSize();
}

// Fits the label to one line of its text in its present font. An empty caption still leaves a
// width of 1.
void TLabel::autoSize() {
    QLabel* label = qt::as<QLabel>(*this);
    const QFontMetrics metrics(label->font());
    label->resize(std::max(1, metrics.horizontalAdvance(label->text())), metrics.height());
}

// TButton

TButton::TButton(TForm& Owner) : TControl(Owner, qt::makePeer(new PushButton)) {
    QPushButton* button = qt::as<QPushButton>(*this);
    button->setAutoDefault(false);
    // OnClick is looked at when the click is dispatched, so it may be set, replaced or left empty
    // after construction. The button is also the connection's context, so the connection ends with
    // the widget.
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        Application().Dispatch([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

std::string TButton::Caption() const {
    return qt::text(qt::as<QPushButton>(*this)->text());
}
void TButton::SetCaption(const std::string& caption) {
    qt::as<QPushButton>(*this)->setText(qt::text(caption));
}

// TRadioGroup

class TRadioGroup::ItemList final : public TStrings {
  public:
    // The QButtonGroup is a child of the frame's widget and is deleted with it, not by this class.
    explicit ItemList(TRadioGroup& group)
        : group_(group), buttons_(new QButtonGroup(qt::widgetOf(group))) {
        buttons_->setExclusive(true);
        // A change of selection toggles two buttons, the old one off and the new one on; only the
        // second is acted on. Unchecking the last checked button therefore reports nothing here,
        // and SetItemIndex does the follow-up itself.
        QObject::connect(buttons_, &QButtonGroup::idToggled, qt::widgetOf(group),
                         [this](int, bool checked) {
                             if (!checked)
                                 return;
                             updateTabStop();
                             group_.selectionMayHaveChanged();
                         });
    }

    // Only one button of the group is reached by Tab: the checked one, or the
    // first when none is checked. The others take the focus by a click.
    void updateTabStop() {
        // checkedId() is -1 when nothing is checked, which becomes item 0. With item 1 of 3
        // checked, the policies are click, strong, click; a negative tab order takes the focus
        // from all of them.
        const int stop = std::max(0, buttons_->checkedId());
        for (std::size_t i = 0; i < radios.size(); ++i)
            radios[i]->setFocusPolicy(group_.TabOrder() < 0         ? Qt::NoFocus
                                      : static_cast<int>(i) == stop ? Qt::StrongFocus
                                                                    : Qt::ClickFocus);
    }

    // Deleting a button also takes it out of the button group and the frame. The vector is emptied
    // before selectionSet(), so that no deleted button can be reached from there.
    void Clear() override {
        for (QRadioButton* button : radios)
            delete button;
        radios.clear();
        group_.selectionSet();
    }
    void Add(const std::string& text) override {
        auto* button = new RadioItem(qt::text(text), qt::widgetOf(group_), radios);
        // The id is the item's position, taken before the push_back; ItemIndex and updateTabStop
        // rely on checkedId() being an index into radios.
        buttons_->addButton(button, static_cast<int>(radios.size()));
        radios.push_back(button);
        updateTabStop();
        // Qt does not show a child added to a parent that is already visible until it is told to.
        if (qt::widgetOf(group_)->isVisible())
            button->show();
        group_.arrange();
    }
    int Count() const override { return static_cast<int>(radios.size()); }
    std::string Strings(int index) const override {
        return index >= 0 && index < Count() ? qt::text(radios[index]->text()) : std::string();
    }

    QButtonGroup* group() const { return buttons_; }
    std::vector<QRadioButton*> radios;

  private:
    TRadioGroup& group_;
    QButtonGroup* buttons_;
};

// The TControl base is built first, so the frame already exists when ItemList asks for the group's
// widget.
TRadioGroup::TRadioGroup(TForm& Owner)
    : TControl(Owner, qt::makePeer(new CaptionedFrame)), items_(std::make_unique<ItemList>(*this)) {
}

TRadioGroup::~TRadioGroup() = default;

std::string TRadioGroup::Caption() const {
    return qt::text(qt::as<QGroupBox>(*this)->title());
}
void TRadioGroup::SetCaption(const std::string& caption) {
    qt::as<QGroupBox>(*this)->setTitle(qt::text(caption));
}

TStrings& TRadioGroup::Items() {
    return *items_;
}

int TRadioGroup::ItemIndex() const {
    return items_->group()->checkedId();
}

// An index out of range clears the selection. settingIndex_ is set throughout, so it is true when
// checking a button calls selectionMayHaveChanged() through the toggle signal, and also during
// selectionSet().
void TRadioGroup::SetItemIndex(int index) {
    settingIndex_ = true;
    if (index >= 0 && index < items_->Count()) {
        items_->radios[index]->setChecked(true);
    } else if (QAbstractButton* checked = items_->group()->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusiveness is
        // lifted for that one step.
        items_->group()->setExclusive(false);
        checked->setChecked(false);
        items_->group()->setExclusive(true);
    }
    items_->updateTabStop();
    selectionSet();
    settingIndex_ = false;
}

void TRadioGroup::SetTabOrder(int order) {
    TControl::SetTabOrder(order);
    // The base call has just made the frame itself focusable for an order of 0 or more; this
    // undoes it, as only the buttons take the focus. The base call must come first also because
    // updateTabStop() reads the order it stores.
    qt::widgetOf(*this)->setFocusPolicy(Qt::NoFocus);
    items_->updateTabStop();
}

QWidget* qt::radioButton(const TRadioGroup& group, int index) {
    // The buttons are the frame's only children, in the order of the items.
    const QList<QRadioButton*> buttons =
        qt::widgetOf(group)->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return index >= 0 && index < buttons.size() ? buttons[index] : nullptr;
}

// Places every button anew from the item count, the columns, the frame's size and the font's
// height, so it has to run again after a change to any of these.
void TRadioGroup::arrange() {
    const int textHeight = QFontMetrics(qt::widgetOf(*this)->font()).height();
    const std::vector<ItemPlace> places =
        radioItemPlaces(items_->Count(), columns_, Width(), Height(), textHeight);
    for (std::size_t i = 0; i < places.size(); ++i)
        items_->radios[i]->setGeometry(places[i].left, places[i].top, places[i].width,
                                       places[i].height);
}

// TListBox

class TListBox::ItemList final : public TStrings {
  public:
    explicit ItemList(QListWidget* list) : list_(list) {}
    void Clear() override { list_->clear(); }
    void Add(const std::string& text) override { list_->addItem(qt::text(text)); }
    int Count() const override { return list_->count(); }
    // QListWidget::item() gives null for an index out of range, which is answered with an empty
    // string.
    std::string Strings(int index) const override {
        const QListWidgetItem* item = list_->item(index);
        return item ? qt::text(item->text()) : std::string();
    }

  private:
    QListWidget* list_;
};

TListBox::TListBox(TForm& Owner)
    : TControl(Owner, qt::makePeer(new ListWidget)),
      items_(std::make_unique<ItemList>(qt::as<QListWidget>(*this))) {
    QListWidget* list = qt::as<QListWidget>(*this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows must stay in the order they were added, since callers use the row as the item's index.
    list->setSortingEnabled(false);
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
}

TListBox::~TListBox() = default;

TStrings& TListBox::Items() {
    return *items_;
}

// Reads the selection and not Qt's current row: the current row can be set while nothing is
// selected, for instance after SetItemIndex(-1), which clears only the selection.
int TListBox::ItemIndex() const {
    const QModelIndexList selected =
        qt::as<QListWidget>(*this)->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index) {
    QListWidget* list = qt::as<QListWidget>(*this);
    if (index >= 0 && index < list->count())
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    else
        list->clearSelection();
}

// Qt's setItemDelegate neither owns the new delegate nor deletes the old one. The list is made the
// new one's parent, and the old one is deleted only once the view has let go of it, so repeated
// calls leave no delegates behind.
void TListBox::SetItemHeight(int height) {
    QListWidget* list = qt::as<QListWidget>(*this);
    QAbstractItemDelegate* previous = list->itemDelegate();
    list->setItemDelegate(new RowDelegate(list, height));
    delete previous;
}

} // namespace rivure
