#include "toolkit/controls.h"

#include "toolkit/qt/qt_support.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rivure {

namespace {

// Only a line feed (or CR LF) ends a memo's line. Qt's documents end a block
// at a lone CR and at U+2029 too: those are kept in the document as
// characters of the private use area that stand for them, and given back.
constexpr char16_t LoneReturn = 0xE00D, ParagraphSeparator = 0xE029;

QString toDocument(const std::string& text) {
    QString result = qt::text(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QChar(u'\r'), QChar(LoneReturn));
    result.replace(QChar(QChar::ParagraphSeparator), QChar(ParagraphSeparator));
    return result;
}

std::string fromDocument(QString text) {
    text.replace(QChar(LoneReturn), QChar(u'\r'));
    text.replace(QChar(ParagraphSeparator), QChar(QChar::ParagraphSeparator));
    return qt::text(text);
}

// A memo's text area. Until it is first shown or its lines are read, it
// holds the lines it is given and the font it is set to, then hands them to
// its document in the order given: a document lays its text out, loading the
// face, whenever either changes, which a memo on a form not yet shown (a
// help window) would do at start-up for nothing.
class MemoEdit final : public QPlainTextEdit {
  public:
    // Whether lines given now are held; the held ones are handed over by
    // release.
    bool holding() const { return !released_; }
    void setRelease(std::function<void()> release) { release_ = std::move(release); }
    void release() {
        if (released_)
            return;
        released_ = true;
        if (fontHeld_)
            document()->setDefaultFont(font());
        if (release_)
            release_();
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Show)
            release();
        return QPlainTextEdit::event(event);
    }
    void changeEvent(QEvent* event) override {
        if (!released_ && (event->type() == QEvent::FontChange ||
                           event->type() == QEvent::ApplicationFontChange)) {
            // All the text area does with a new font is give it to its document.
            fontHeld_ = true;
            QAbstractScrollArea::changeEvent(event);
            return;
        }
        QPlainTextEdit::changeEvent(event);
    }

  private:
    bool released_ = false;
    bool fontHeld_ = false;
    std::function<void()> release_;
};

} // namespace

class TMemo::LineList final : public TStrings {
  public:
    explicit LineList(MemoEdit* edit) : edit_(edit) {
        edit_->setRelease([this] {
            std::vector<QString> held = std::move(held_);
            held_.clear();
            for (const QString& text : held)
                add(text);
        });
    }
    void Clear() override {
        held_.clear();
        if (!edit_->holding())
            edit_->clear();
        lines_ = 0;
    }
    void Add(const std::string& text) override {
        if (edit_->holding())
            held_.push_back(toDocument(text));
        else
            add(toDocument(text));
    }
    int Count() const override {
        edit_->release();
        return lines_ == 0 && edit_->document()->isEmpty() ? 0 : edit_->document()->blockCount();
    }
    std::string Strings(int index) const override {
        edit_->release();
        return fromDocument(edit_->document()->findBlockByNumber(index).text());
    }

  private:
    void add(const QString& text) {
        if (Count() == 0)
            edit_->setPlainText(text);
        else
            edit_->appendPlainText(text);
        ++lines_;
        edit_->moveCursor(QTextCursor::Start);
    }

    MemoEdit* edit_;
    std::vector<QString> held_;
    int lines_ = 0;
};

TMemo::TMemo(TForm& Owner)
    : TControl(Owner, qt::makePeer(new MemoEdit)),
      lines_(std::make_unique<LineList>(qt::as<MemoEdit>(*this))) {
    peer().runningText = true;
    QPlainTextEdit* edit = qt::as<QPlainTextEdit>(*this);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setTabChangesFocus(true);
}

TMemo::~TMemo() = default;

TStrings& TMemo::Lines() {
    return *lines_;
}

void TMemo::SetScrollBars(TScrollStyle style) {
    qt::as<QPlainTextEdit>(*this)->setVerticalScrollBarPolicy(
        style == TScrollStyle::ssVertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

} // namespace rivure
