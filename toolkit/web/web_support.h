#pragma once

// Inside the web backend only: the page's elements behind the toolkit's
// types, and the calls into the page's side of the backend (library/*.js).
// Every element is known by a number that the page hands out.

#include "toolkit/controls.h"
#include "toolkit/forms.h"

#include <functional>
#include <string>

namespace rivure {

struct TControl::Peer {
    int element = 0;
    TControl* control = nullptr;
    // An event of the page for this control: its kind (web::Event).
    std::function<void(int kind)> event;
};

struct TForm::Peer {
    int element = 0;
    bool placed = false;
};

struct TApplication::Peer {
    bool quit = false;
};

namespace web {

// What the page reports of an element; the numbers the page uses.
enum Event { Click = 1, Change = 2, Close = 3 };
enum Kind { Label = 0, Button = 1, RadioGroup = 2, ListBox = 3, Memo = 4 };
enum Measure { Left = 0, Top = 1, Width = 2, Height = 3 };

// A text the page hands over, freed here.
std::string take(char* text);

// Makes the events of element reach handler, until the element goes.
void listen(int element, std::function<void(int kind)> handler);
void forget(int element);
// Hands the next event to its element's handler: with wait, sleeping
// until there is one (the page goes on meanwhile); without, false when none
// is waiting.
bool dispatchNextEvent(bool wait);

} // namespace web

} // namespace rivure

extern "C" {
int rivure_element_create(int form, int kind);
int rivure_form_create();
void rivure_element_destroy(int element);
void rivure_element_set_name(int element, const char* name);
void rivure_element_set_text(int element, const char* text);
char* rivure_element_text(int element);
void rivure_element_set_bounds(int element, int left, int top, int width, int height);
int rivure_element_measure(int element, int what);
void rivure_element_set_enabled(int element, int enabled);
int rivure_element_enabled(int element);
void rivure_element_set_font(int element, const char* family, int pixels, int line, int color);
void rivure_element_fit_text(int element);
void rivure_items_clear(int element);
void rivure_items_add(int element, const char* text);
int rivure_items_count(int element);
char* rivure_item(int element, int index);
int rivure_item_index(int element);
void rivure_set_item_index(int element, int index);
void rivure_set_columns(int element, int columns);
void rivure_set_item_height(int element, int height);
void rivure_set_scroll_bars(int element, int vertical);
void rivure_set_tab_order(int form, const int* elements, int count);
void rivure_form_set_bounds(int form, int left, int top, int width, int height);
void rivure_form_show(int form, int centred);
void rivure_form_hide(int form);
int rivure_form_visible(int form);
// The waits: the C++ stack sleeps (Asyncify) while the page goes on.
int rivure_next_event();
// The event waiting, without a wait; 0 for none.
int rivure_waiting_event();
// answers: the answers of the buttons, in order, divided by ","; closed: the
// answer when the box is closed without a button.
int rivure_message_box(const char* text, const char* caption, int icon, const char* answers,
                       int closed);
char* rivure_file_dialog(int save, const char* name, const char* title, const char* filter,
                         const char* fileName);
}
