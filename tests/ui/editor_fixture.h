#pragma once

// The editor of a window test on a made-up installation, and the names its
// lists show.

#include "app/frame.h"
#include "game_fixture.h"
#include "model/countries.h"
#include "ui/help_form.h"
#include "ui/main_form.h"
#include "ui/program_state.h"
#include "ui_test_support.h"

#include <QTest>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rivure::test {

// The editor of one test: its own application object and program state on
// the toolkit that the test program started.
struct Editor {
    explicit Editor(const std::string& ownPath) : frame(application, ownPath) {}
    bool start() { return frame.Start(); }
    bool startAndShow() {
        if (!frame.Start())
            return false;
        frame.Form1->Show();
        return QTest::qWaitForWindowExposed(qt::widget(frame.Form1));
    }
    TForm1& form() { return *frame.Form1; }
    ProgramState& state() { return frame.state(); }

    TApplication application{TFileName("/game/RIVURE/rivure")};
    EditorFrame frame;
};

// A small installation, and the editor of one test on it, the modal windows
// it opens answered from its start.
struct StartedEditor {
    struct Written : Installation {
        Written() { write(); }
    } game;
    ModalAnswers answers;
    Editor editor{game.ownPath()};
};

inline std::string name(std::int32_t unit) {
    return smallCatalogue().at(unit - 1).name;
}

// The catalogue's two names beyond ASCII as the window shows them.
inline std::string shown(std::string bytes) {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\xE4", "\u00E4"}, {"\x80", "\u20AC"}})
        for (std::size_t at; (at = bytes.find(from)) != std::string::npos;)
            bytes.replace(at, from.size(), to);
    return bytes;
}

inline std::vector<std::string> names(const std::vector<std::int32_t>& units) {
    std::vector<std::string> result;
    for (const std::int32_t unit : units)
        result.push_back(shown(name(unit)));
    return result;
}

inline std::vector<std::string> availableRows(int classIndex) {
    std::vector<std::string> result;
    const std::vector<demo::Record> records = smallCatalogue();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].classCode == ClassCode(classIndex))
            result.push_back(shown(records[i].name) + " (" + std::to_string(i + 1) + ")");
    return result;
}

} // namespace rivure::test
