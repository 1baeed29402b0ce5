// The conformance suite's page: its output to the console, its end to the
// harness (window.rivureExit), and the modal windows the page shows handed
// to the suite's driver, which says how to answer them; the answer is given
// with the browser's own mouse and keyboard (window.rivureInput).
"use strict";

var ANSWERS = { OK: 1, Cancel: 2, Retry: 4, Yes: 6, No: 7 };

function centre(node) {
  var box = node.getBoundingClientRect();
  return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
}

var Module = {
  arguments: (new URLSearchParams(location.search).get("args") || "").split(" ").filter(Boolean),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.log(text); },
  onExit: function (status) { window.rivureExit(status); },
  onModalShown: function (box) {
    var message = box.getAttribute("data-name") === "MessageBox";
    var answers = Array.prototype.map.call(box.querySelectorAll(".rw-modal-buttons button"), function (button) {
      return ANSWERS[button.getAttribute("data-name")];
    }).filter(function (answer) { return answer; });
    var text = box.querySelector(".rw-message-text");
    // Called directly, not through ccall: while the suite sleeps in the
    // modal window, ccall would take the call for one that sleeps too.
    var texts = [box.querySelector(".rw-title").textContent, text ? text.textContent : "", answers.join(",")]
      .map(function (value) {
        var size = Module.lengthBytesUTF8(value) + 1;
        var pointer = Module._malloc(size);
        Module.stringToUTF8(value, pointer, size);
        return pointer;
      });
    var what = JSON.parse(Module.UTF8ToString(
      Module._rivure_conformance_modal(message ? 1 : 0, texts[0], texts[1], texts[2])));
    texts.forEach(function (pointer) { Module._free(pointer); });
    if (what.do === "answer") {
      var name = Object.keys(ANSWERS).filter(function (key) { return ANSWERS[key] === what.answer; })[0];
      var button = box.querySelector('.rw-modal-buttons button[data-name="' + name + '"]');
      var at = centre(button);
      window.rivureInput({ type: "click", x: at.x, y: at.y });
    } else if (what.do === "type") {
      var field = box.querySelector("[data-name=FileName]");
      field.focus();
      field.select();
      window.rivureInput({ type: "type", text: what.name });
    } else {
      window.rivureInput({ type: "press", key: "Escape", shift: false, repeats: 0 });
    }
  }
};
