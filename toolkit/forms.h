#pragma once

// Our window toolkit: applications, forms and their controls in the shape the
// editor's windows are written against. Three backends implement it, chosen
// when the program is built: Qt 6 Widgets (toolkit/qt), plain Win32
// (toolkit/win32) and the browser's DOM (toolkit/web). Nothing here names a
// type of any of them; each backend keeps its own window objects behind the
// Peer types it defines.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rivure {

class TApplication;
class TForm;

class TObject {
  public:
    virtual ~TObject() = default;
};

// Every event handler takes the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Colours as 0x00BBGGRR; the values above 0x80000000 name system colours.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clWindowText = 0x80000008;

enum class TFontCharset { Default, Ansi };

// A negative Height gives the characters' height in pixels, without the
// internal leading; a positive one the height of the whole character cell;
// 0 the design font's, as -13. A face that is not installed is stood in for
// by one of the same proportions (FreeSans, Liberation Sans, Arial).
//
// Color is drawn as it is where the theme's face is light. On a dark face,
// or with a high-contrast scheme on, black is drawn in the theme's own text
// colour and any other colour in one of its hue with a contrast of at least
// 4.5:1 against the face, so that the text stays readable.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -13;
    TColor Color = clWindowText;
    TFontCharset Charset = TFontCharset::Default;
};

// An ordered list of texts: the items of a list box or radio group, the lines
// of a memo. Texts are UTF-8.
class TStrings {
  public:
    virtual ~TStrings() = default;
    virtual void Clear() = 0;
    virtual void Add(const std::string& text) = 0;
    virtual int Count() const = 0;
    virtual std::string Strings(int index) const = 0;
};

// A file's name or path as the file system takes it: bytes in the file
// system's code page (UTF-8 on Linux and macOS, the ANSI code page on
// Windows), not a text. It is never joined to a text as it is: Text() gives
// it as UTF-8 for a message, FromText makes the name a text stands for.
class TFileName {
  public:
    TFileName() = default;
    explicit TFileName(std::string bytes) : bytes_(std::move(bytes)) {}
    // A character the code page cannot hold becomes one no file name has.
    static TFileName FromText(const std::string& text);

    const std::string& Bytes() const { return bytes_; }
    bool Empty() const { return bytes_.empty(); }
    // A byte the code page gives no character shows as U+FFFD.
    std::string Text() const;

    friend bool operator==(const TFileName&, const TFileName&) = default;

  private:
    std::string bytes_;
};

// A part of a form, owned by it and destroyed with it.
class TComponent : public TObject {
  public:
    explicit TComponent(TForm& Owner);
    TForm& Owner() const { return owner_; }
    TApplication& Application() const;

    // The name the window definition gives the component ("AddBtn"), for
    // whoever looks at the windows from outside: tests, screen readers.
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

  private:
    TForm& owner_;
    std::string name_;
};

// A control placed in its form's client area, in pixels.
class TControl : public TComponent {
  public:
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    virtual void SetBounds(int left, int top, int width, int height);

    // A disabled control takes no input; one disabled while it has the focus
    // passes the focus on to the next tab stop first.
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // A control without a font of its own uses its form's font.
    void SetFont(const TFont& font);
    // The font the control shows: its own, or its form's.
    const TFont& Font() const;

    // Position in the form's tab order; -1 for a control that takes no focus.
    int TabOrder() const { return tabOrder_; }
    virtual void SetTabOrder(int order);

    // The backend's window object behind the control.
    struct Peer;
    Peer& peer() const { return *peer_; }

    ~TControl() override;

  protected:
    TControl(TForm& Owner, std::unique_ptr<Peer> peer);
    virtual void fontChanged() {}

  private:
    friend class TForm;
    // The backend's part of SetFont, and of its form's for a control without
    // a font of its own: the control shows Font().
    void applyFont();

    std::unique_ptr<Peer> peer_;
    std::optional<TFont> font_;
    int tabOrder_ = -1;
};

enum class TPosition { poDesigned, poScreenCenter };

// A top-level window. The first form an application creates is its main
// form: closing it ends the application; closing any other form hides it.
class TForm : public TComponent {
  public:
    explicit TForm(TApplication& application);
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    TApplication& Application() const { return application_; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Position and outer size, frame included.
    void SetBounds(int left, int top, int width, int height);
    // poScreenCenter: centred on the screen's work area when first shown, its
    // top left kept on the work area where the form is larger.
    void SetPosition(TPosition position) { position_ = position; }

    // The font of every control that has none of its own.
    void SetFont(const TFont& font);
    const TFont& Font() const { return font_; }

    // Shows the form without a modal loop and brings it to the front; a
    // minimised form is restored. The focus goes to the control that had it
    // last, or to the first tab stop.
    void Show();
    void Hide();
    bool Visible() const;
    void Close();

    // Raised once, after the form is built and before it is first shown.
    TNotifyEvent OnCreate;
    void DoCreate();

    // Links the controls' focus chain in the order of their TabOrder.
    void ApplyTabOrder();

    // The backend's window object behind the form.
    struct Peer;
    Peer& peer() const { return *peer_; }

    // Called by the backend: the user closes the form; it is being shown.
    void closing();
    void placeOnScreen();

  private:
    friend class TComponent;
    friend class TControl;
    void insertComponent(TComponent* component) { components_.emplace_back(component); }
    // The controls that take the focus, in tab order (equal orders as created).
    std::vector<TControl*> controlsInTabOrder() const;
    // The backend's part of SetBounds, once the bounds are noted.
    void applyBounds();
    // The backend's part of SetFont, once the font is noted.
    void applyFont();

    TApplication& application_;
    std::unique_ptr<Peer> peer_;
    std::vector<std::unique_ptr<TComponent>> components_;
    std::vector<TControl*> controls_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TPosition position_ = TPosition::poDesigned;
    TFont font_;
};

// Message box styles: the buttons in the low bits, the icon above; and the
// answers, the button the user pressed. Named so that no macro of the
// platforms' headers (<windows.h>'s MB_OK, IDOK) can stand in for them.
inline constexpr int mbOk = 0x00;
inline constexpr int mbOkCancel = 0x01;
inline constexpr int mbRetryCancel = 0x05;
inline constexpr int mbYesNo = 0x04;
inline constexpr int mbYesNoCancel = 0x03;
inline constexpr int mbIconError = 0x10;
inline constexpr int mbIconQuestion = 0x20;
inline constexpr int mbIconWarning = 0x30;
inline constexpr int mbIconInformation = 0x40;
inline constexpr int idOk = 1;
inline constexpr int idCancel = 2;
inline constexpr int idRetry = 4;
inline constexpr int idYes = 6;
inline constexpr int idNo = 7;

// The application: its forms, its event loop and its error box. The toolkit
// is started by the first application object of the process and stays up
// until the process ends; later application objects use it as it is.
class TApplication {
  public:
    // programName: the program file's name or path, the only thing handed
    // to the toolkit.
    explicit TApplication(const TFileName& programName);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The program file's name without directory and without everything from
    // its first "."; first character unchanged, the rest lower case.
    const std::string& Title() const { return title_; }

    // Creates a form, sets reference to it, then raises its OnCreate through
    // Dispatch. The first form created becomes the main form.
    template <class T, class... Args> T* CreateForm(T*& reference, Args&&... args) {
        auto form = std::make_unique<T>(*this, std::forward<Args>(args)...);
        reference = form.get();
        adoptForm(std::move(form));
        reference->DoCreate();
        return reference;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the event loop until Terminate.
    void Run();
    // Handles every event that waits, as Run's loop does, and returns.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Shows a modal message box with the buttons and icon style asks for
    // (mbOkCancel | mbIconWarning); returns the answer of the button pressed,
    // idCancel when the box is closed otherwise (idOk for a box whose only
    // button is OK). While it is open no form of the application takes input;
    // hidden forms stay as they are.
    int ShowMessageBox(const std::string& text, const std::string& caption, int style);

    // The error box: message followed by ".", the title as caption, an OK
    // button and the error icon.
    void ShowException(const std::string& message);

    // The one way in for every event handler: runs action, and shows any
    // exception that escapes it in the error box.
    void Dispatch(const std::function<void()>& action) noexcept;

  private:
    void adoptForm(std::unique_ptr<TForm> form);
    // The backend's event loop: runs until quitLoop.
    void runLoop();
    void quitLoop();

    // The backend's state of the application (its toolkit instance).
    struct Peer;
    std::string title_;
    std::unique_ptr<Peer> peer_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
};

// The title of a program file's name or path (bytes of the file system's
// code page), as TApplication::Title gives it.
std::string applicationTitle(const TFileName& programName);

} // namespace rivure
