// The conformance suite's user on the web backend: the browser's own mouse
// and keyboard, which the page's harness (tests/web/conformance.mjs) works
// through window.rivureInput while the suite sleeps; the modal windows are
// answered the same way as the page shows them.

#include "conformance/driver.h"
#include "toolkit/web/web_support.h"

#include <emscripten.h>

#include <deque>
#include <sstream>

namespace rivure::conformance {

namespace {

// An action for the harness, as JSON; done when the browser has taken it.
EM_JS(void, startInput, (const char* action), {
    Module["inputDone"] = false;
    window.rivureInput(JSON.parse(UTF8ToString(action))).then(function(result) {
        Module["inputResult"] = result || "";
        Module["inputDone"] = true;
    });
});
EM_JS(int, inputDone, (), { return Module["inputDone"] ? 1 : 0; });

// The centre of an element, or of its part-th button or row, in the page.
EM_JS(void, centreOf, (int element, int part, int* x, int* y), {
    var record = RW.elements[element];
    var node = record.node;
    if (part >= 0)
        node = record.kind == 2 ? record.inputs[part].parentNode : record.rows[part];
    node.scrollIntoView({block : "nearest"});
    var box = node.getBoundingClientRect();
    HEAP32[x >> 2] = Math.round(box.left + box.width / 2);
    HEAP32[y >> 2] = Math.round(box.top + box.height / 2);
});
EM_JS(int, hasFocus, (int element),
      { return RW.elements[element].node.contains(document.activeElement) ? 1 : 0; });
EM_JS(int, focusedButton, (int element),
      { return RW.elements[element].inputs.indexOf(document.activeElement); });
EM_JS(int, formEnabled, (int form), { return RW.elements[form].node.inert ? 0 : 1; });
EM_JS(int, formActive, (int form), { return RWForms.topForm() == RW.elements[form] ? 1 : 0; });
EM_JS(void, rectOf, (int form, int* rect), {
    var node = form ? RW.elements[form].node : RW.desktop();
    HEAP32[(rect >> 2) + 0] = form ? node.offsetLeft : 0;
    HEAP32[(rect >> 2) + 1] = form ? node.offsetTop : 0;
    HEAP32[(rect >> 2) + 2] = node.offsetWidth;
    HEAP32[(rect >> 2) + 3] = node.offsetHeight;
});
EM_JS(void, clientRectOf, (int element, int* rect), {
    var box = RW.elements[element].node.getBoundingClientRect();
    HEAP32[(rect >> 2) + 0] = Math.round(box.left);
    HEAP32[(rect >> 2) + 1] = Math.round(box.top);
    HEAP32[(rect >> 2) + 2] = Math.round(box.width);
    HEAP32[(rect >> 2) + 3] = Math.round(box.height);
});
// The pixels the last grab gave, 0x00RRGGBB each.
EM_JS(int, grabbedCount, (), { return Module["inputResult"].length; });
EM_JS(void, grabbed, (std::uint32_t * pixels), {
    var all = Module["inputResult"];
    for (var i = 0; i < all.length; ++i)
        HEAPU32[(pixels >> 2) + i] = all[i];
});

const char* keyName(Key key) {
    switch (key) {
    case Key::Tab:
        return "Tab";
    case Key::Enter:
        return "Enter";
    case Key::Space:
        return "Space";
    case Key::Escape:
        return "Escape";
    case Key::Home:
        return "Home";
    case Key::End:
        return "End";
    case Key::PageUp:
        return "PageUp";
    case Key::PageDown:
        return "PageDown";
    case Key::Up:
        return "ArrowUp";
    case Key::Down:
        return "ArrowDown";
    case Key::Left:
        return "ArrowLeft";
    case Key::Right:
        return "ArrowRight";
    }
    return "";
}

std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

// A modal window the suite expects: a message box's answer, or a file
// dialog's name (none: cancelled), and what to look at when it is shown.
struct Expected {
    bool box = true;
    int answer = idOk;
    std::optional<std::string> name;
    std::function<void(const ShownBox&)> lookAtBox;
    std::function<void(const ShownDialog&)> lookAtDialog;
};

class WebDriver final : public Driver {
  public:
    void settle() override {
        while (web::dispatchNextEvent(false)) {
        }
    }

    void click(TButton& button) override { clickAt(button.peer().element, -1); }
    void click(TRadioGroup& group, int item) override { clickAt(group.peer().element, item); }
    void click(TListBox& list, int row) override { clickAt(list.peer().element, row); }

    void press(Key key, bool shift, int repeats) override {
        std::ostringstream action;
        action << R"({"type":"press","key":")" << keyName(key) << R"(","shift":)"
               << (shift ? "true" : "false") << R"(,"repeats":)" << repeats << "}";
        input(action.str());
    }

    bool focused(const TControl& control) override { return hasFocus(control.peer().element) != 0; }
    int focusedItem(const TRadioGroup& group) override {
        return focusedButton(group.peer().element);
    }

    void answerMessageBox(int answer, std::function<void(const ShownBox&)> look) override {
        expected_.push_back({true, answer, std::nullopt, std::move(look), {}});
    }
    void answerFileDialog(std::optional<std::string> name,
                          std::function<void(const ShownDialog&)> look) override {
        expected_.push_back({false, idCancel, std::move(name), {}, std::move(look)});
    }
    bool allAnswered() override { return expected_.empty(); }
    int unexpected() override { return unexpected_; }

    bool enabled(const TForm& form) override { return formEnabled(form.peer().element) != 0; }
    bool active(const TForm& form) override { return formActive(form.peer().element) != 0; }
    // The page's windows have no minimise box: nothing a user could do.
    void minimise(TForm&) override {}
    bool minimised(const TForm&) override { return false; }
    Rect bounds(const TForm& form) override { return rect(form.peer().element); }
    Rect workArea() override { return rect(0); }

    // The page draws in its own colours whatever the desktop's are.
    void setTheme(Theme) override {}
    Image grab(const TControl& control) override {
        int box[4];
        clientRectOf(control.peer().element, box);
        std::ostringstream action;
        action << R"({"type":"grab","x":)" << box[0] << R"(,"y":)" << box[1] << R"(,"width":)"
               << box[2] << R"(,"height":)" << box[3] << "}";
        input(action.str());
        Image image;
        image.width = box[2];
        image.height = box[3];
        image.pixels.resize(static_cast<std::size_t>(grabbedCount()));
        grabbed(image.pixels.data());
        if (image.pixels.size() != static_cast<std::size_t>(image.width * image.height))
            image = {};
        return image;
    }

    // A modal window the page shows: what to do with it, as JSON for the
    // harness's page side.
    std::string modalShown(bool box, const std::string& caption, const std::string& text,
                           const std::vector<int>& answers) {
        if (expected_.empty() || expected_.front().box != box) {
            ++unexpected_;
            return R"({"do":"close"})";
        }
        Expected next = std::move(expected_.front());
        expected_.pop_front();
        if (box) {
            if (next.lookAtBox)
                next.lookAtBox({caption, text, answers});
            return R"({"do":"answer","answer":)" + std::to_string(next.answer) + "}";
        }
        if (next.lookAtDialog)
            next.lookAtDialog({caption, {}, false});
        if (!next.name)
            return R"({"do":"close"})";
        return R"({"do":"type","name":)" + quoted(*next.name) + "}";
    }

  private:
    void input(const std::string& action) {
        startInput(action.c_str());
        while (!inputDone())
            emscripten_sleep(1);
        settle();
    }
    void clickAt(int element, int part) {
        int x = 0, y = 0;
        centreOf(element, part, &x, &y);
        input(R"({"type":"click","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
    }
    static Rect rect(int form) {
        int values[4];
        rectOf(form, values);
        return {values[0], values[1], values[2], values[3]};
    }

    std::deque<Expected> expected_;
    int unexpected_ = 0;
};

WebDriver& webDriver() {
    static WebDriver driver;
    return driver;
}

} // namespace

Driver& driver() {
    return webDriver();
}

} // namespace rivure::conformance

// Called by the page's harness when a modal window is shown (the suite then
// sleeps in it): kind 1 a message box, 0 a file dialog; answers divided by
// ",". Returns what to do with it, as JSON, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char*
rivure_conformance_modal(int kind, const char* caption, const char* text, const char* answers) {
    static std::string result;
    std::vector<int> codes;
    std::istringstream list(answers);
    for (std::string code; std::getline(list, code, ',');)
        if (!code.empty())
            codes.push_back(std::stoi(code));
    result = rivure::conformance::webDriver().modalShown(kind == 1, caption, text, codes);
    return result.c_str();
}
